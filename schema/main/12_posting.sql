/* Posting: normalising an entry side to its account, merging staged deltas
   into posted entries, reversing automatic entries, and keeping turnovers
   and balance snapshots in step, level by level. Paths in TRO and Detail
   are stored innermost first. */
set term ^ ;

create procedure KSN$CheckBalance (iAccount integer, iObj1 integer, iObj2 integer,
  iObj3 integer, iCng integer, iQty1 KSN$DM_QTY, iQty2 KSN$DM_QTY)
returns (oRID integer, oObj1 integer, oObj2 integer, oObj3 integer, oCng integer,
  oQty1 KSN$DM_QTY, oQty2 KSN$DM_QTY)
as
declare variable vName varchar(20);
declare variable vGID1 integer;
declare variable vGID2 integer;
declare variable vGID3 integer;
declare variable vCngType integer;
declare variable vFlags integer;
declare variable vLevel smallint;
declare variable vObj integer;
declare variable vText varchar(60);
begin
  select a.RID, a.Name, a.GID1, a.GID2, a.GID3, a.CNG, coalesce(a.Flags, 0)
    from ACCOUNT a where a.ID = :iAccount
    into :oRID, :vName, :vGID1, :vGID2, :vGID3, :vCngType, :vFlags;

  oQty1 = iif(bin_and(vFlags, 1) <> 0, coalesce(iQty1, 0), 0);
  oQty2 = iif(bin_and(vFlags, 2) <> 0, coalesce(iQty2, 0), 0);

  oCng = 0;
  if (vCngType is not null) then
  begin
    oCng = coalesce(iCng, 0);
    if (oCng <> 0 and not exists (select 1 from CNG c where c.ID = :oCng and c.CNG_Type = :vCngType)) then
      exception EX_MODI 'Unsupported Consignment type in Account "' || vName || '"';
  end

  oObj1 = 0;
  oObj2 = 0;
  oObj3 = 0;
  vLevel = 1;
  while (vLevel <= 3) do
  begin
    vObj = 0;
    if (decode(vLevel, 1, coalesce(vGID1, 0), 2, coalesce(vGID2, 0), coalesce(vGID3, 0)) <> 0) then
    begin
      vObj = coalesce(decode(vLevel, 1, iObj1, 2, iObj2, iObj3), 0);
      if (vObj = 0) then
      begin
        /* Flags 4, 8 and 16 let levels 1, 2 and 3 stay empty: object 1.
           The level-2 text has always carried a second blank. */
        if (bin_and(vFlags, decode(vLevel, 1, 4, 2, 8, 16)) = 0) then
        begin
          vText = 'Unassigned level ' || vLevel || ' detail of Account ';
          if (vLevel = 2) then
            vText = vText || ' ';
          exception EX_MODI vText || vName;
        end
        vObj = 1;
      end
    end
    if (vLevel = 1) then oObj1 = vObj;
    else if (vLevel = 2) then oObj2 = vObj;
    else oObj3 = vObj;
    vLevel = vLevel + 1;
  end
  suspend;
end^

create procedure KSN$TestObject (iObj integer, iFlag integer, iName varchar(40), iLevel integer)
returns (oObj integer)
as
declare variable vFG smallint;
declare variable vLinkTo integer;
begin
  oObj = coalesce(iObj, 0);
  if (oObj = 0) then
  begin
    if (coalesce(iFlag, 0) = 0) then
      exception EX_MODI 'Unassigned level ' || iLevel || ' detail of Account ' || iName;
    oObj = 1;
  end
  else
  begin
    select o.FG, o.LinkTo from KSN$OBJ o where o.ID = :oObj into :vFG, :vLinkTo;
    if (coalesce(vLinkTo, 0) <> 0) then
      exception EX_MODI 'Cannot store object link to detail of Account "' || iName || '"';
    if (vFG = 1) then
      exception EX_MODI 'Cannot store group to Account ' || iName;
  end
  suspend;
end^

create procedure KSN$UPDATE_TRO (iLevel integer, iDate KSN$DM_DATE, iACCN integer,
  DDebit KSN$DM_AMOUNT, DCredit KSN$DM_AMOUNT, DQD1 KSN$DM_QTY, DQC1 KSN$DM_QTY,
  DQD2 KSN$DM_QTY, DQC2 KSN$DM_QTY, iObj1 integer, iObj2 integer, iObj3 integer, iCng integer)
as
declare variable vFound smallint;
declare variable vSrt integer;
declare variable vClass integer;
declare variable vIsTotal smallint;
declare variable vDebit KSN$DM_AMOUNT;
declare variable vCredit KSN$DM_AMOUNT;
declare variable vQD1 KSN$DM_QTY;
declare variable vQC1 KSN$DM_QTY;
declare variable vQD2 KSN$DM_QTY;
declare variable vQC2 KSN$DM_QTY;
declare variable vName varchar(20);
begin
  DDebit = coalesce(DDebit, 0);
  DCredit = coalesce(DCredit, 0);
  DQD1 = coalesce(DQD1, 0);
  DQC1 = coalesce(DQC1, 0);
  DQD2 = coalesce(DQD2, 0);
  DQC2 = coalesce(DQC2, 0);
  vIsTotal = iif(iObj1 = 0 and iObj2 = 0 and iObj3 = 0 and iCng = 0, 1, 0);
  vFound = 0;
  select 1, t.SRT$DATE, t.Debit + :DDebit, t.Credit + :DCredit, t.QD1 + :DQD1, t.QC1 + :DQC1,
      t.QD2 + :DQD2, t.QC2 + :DQC2
    from TRO t
    where t.Obj1 = :iObj1 and t.xDate = :iDate and t.ACCN = :iACCN and t.CNG = :iCng
      and t.Obj2 = :iObj2 and t.Obj3 = :iObj3
    into :vFound, :vSrt, :vDebit, :vCredit, :vQD1, :vQC1, :vQD2, :vQC2;

  /* A new account-total row takes the closed-period interval that holds its
     date: the account's own folder row names the class, else its parent
     folder's, and only intervals of that class count. */
  if (vFound = 0 and vIsTotal = 1) then
  begin
    select coalesce(nullif(g.SRT$CLASS, 0), nullif(p.SRT$CLASS, 0))
      from ACCOUNT a
        left join KSN$GROUP g on g.ID = a.ID
        left join KSN$GROUP p on p.ID = a.GID
      where a.ID = :iACCN
      into :vClass;
    if (vClass is not null) then
      select first 1 d.SRT$ID from KSN$SRT$DATE d
        where d.SRT$CLASS = :vClass
          and (d.FROM_DATE <= :iDate or d.FROM_DATE is null)
          and (d.TO_DATE > :iDate or d.TO_DATE is null)
        order by d.SRT$ID
        into :vSrt;
  end

  if (vSrt is not null and vIsTotal = 1 and exists (select 1 from KSN$SRT s
      where s.SRT$ID = :vSrt and s.OBJECT_TYPE = 2 and upper(s.KSN$USER) = upper(current_user)
        and bin_and(s.KSN$PRIVILEGE, 1) <> 0)) then
  begin
    select a.Name from ACCOUNT a where a.ID = :iACCN into :vName;
    exception EX_MODI 'Access denied on Account "' || vName || '"';
  end

  if (vFound = 0) then
    insert into TRO (xDate, ACCN, Obj1, CNG, Obj2, Obj3, Debit, QD1, QD2, Credit, QC1, QC2, SRT$DATE)
      values (:iDate, :iACCN, :iObj1, :iCng, :iObj2, :iObj3, :DDebit, :DQD1, :DQD2,
        :DCredit, :DQC1, :DQC2, :vSrt);
  else if (vDebit = 0 and vCredit = 0 and vQD1 = 0 and vQC1 = 0 and vQD2 = 0 and vQC2 = 0 and not exists (
      select 1 from TRN e where e.xDate = :iDate and (
        (:iLevel = 0 and (e.DR = :iACCN or e.CR = :iACCN))
        or (:iLevel = 1 and ((e.DR = :iACCN and e.OD1 = :iObj1 and e.CD = :iCng)
                          or (e.CR = :iACCN and e.OC1 = :iObj1 and e.CC = :iCng)))
        or (:iLevel = 2 and ((e.DR = :iACCN and e.OD1 = :iObj2 and e.OD2 = :iObj1 and e.CD = :iCng)
                          or (e.CR = :iACCN and e.OC1 = :iObj2 and e.OC2 = :iObj1 and e.CC = :iCng)))
        or (:iLevel = 3 and ((e.DR = :iACCN and e.OD1 = :iObj3 and e.OD2 = :iObj2 and e.OD3 = :iObj1 and e.CD = :iCng)
                          or (e.CR = :iACCN and e.OC1 = :iObj3 and e.OC2 = :iObj2 and e.OC3 = :iObj1 and e.CC = :iCng)))))) then
    delete from TRO t
      where t.Obj1 = :iObj1 and t.xDate = :iDate and t.ACCN = :iACCN and t.CNG = :iCng
        and t.Obj2 = :iObj2 and t.Obj3 = :iObj3;
  else
    update TRO t set t.Debit = :vDebit, t.Credit = :vCredit, t.QD1 = :vQD1, t.QC1 = :vQC1,
        t.QD2 = :vQD2, t.QC2 = :vQC2
      where t.Obj1 = :iObj1 and t.xDate = :iDate and t.ACCN = :iACCN and t.CNG = :iCng
        and t.Obj2 = :iObj2 and t.Obj3 = :iObj3;
end^

create procedure KSN$UPDATE_DETAIL (iDate KSN$DM_DATE, iACCN integer, DSUM KSN$DM_AMOUNT,
  DQty1 KSN$DM_QTY, DQty2 KSN$DM_QTY, iObj1 integer, iObj2 integer, iObj3 integer,
  iCng integer, RID integer)
as
declare variable vFound smallint;
declare variable vSum KSN$DM_AMOUNT;
declare variable vQty1 KSN$DM_QTY;
declare variable vQty2 KSN$DM_QTY;
begin
  DSUM = coalesce(DSUM, 0);
  DQty1 = coalesce(DQty1, 0);
  DQty2 = coalesce(DQty2, 0);
  vFound = 0;
  select 1, d.xSum + :DSUM, d.Qty1 + :DQty1, d.Qty2 + :DQty2
    from Detail d
    where d.Obj1 = :iObj1 and d.xDate = :iDate and d.ACCN = :iACCN and d.CNG = :iCng
      and d.Obj2 = :iObj2 and d.Obj3 = :iObj3
    into :vFound, :vSum, :vQty1, :vQty2;

  if (vFound = 1) then
  begin
    /* A total row stays, also at 0. */
    if (vSum = 0 and vQty1 = 0 and vQty2 = 0
        and not (iObj1 = 0 and iObj2 = 0 and iObj3 = 0 and iCng = 0)) then
      delete from Detail d
        where d.Obj1 = :iObj1 and d.xDate = :iDate and d.ACCN = :iACCN and d.CNG = :iCng
          and d.Obj2 = :iObj2 and d.Obj3 = :iObj3;
    else
      update Detail d set d.xSum = :vSum, d.Qty1 = :vQty1, d.Qty2 = :vQty2
        where d.Obj1 = :iObj1 and d.xDate = :iDate and d.ACCN = :iACCN and d.CNG = :iCng
          and d.Obj2 = :iObj2 and d.Obj3 = :iObj3;
  end
  else
  begin
    if (coalesce(RID, 0) = 0) then
      select a.RID from ACCOUNT a where a.ID = :iACCN into :RID;
    insert into Detail (xDate, ACCN, RID, Obj1, CNG, Obj2, Obj3, xSum, Qty1, Qty2)
      values (:iDate, :iACCN, :RID, :iObj1, :iCng, :iObj2, :iObj3, :DSUM, :DQty1, :DQty2);
  end
end^

create procedure KSN$ApplyBalance (iSIGN smallint, BalanceLevel smallint, iDate KSN$DM_DATE,
  iAccount integer, iRID integer, iObj1 integer, iObj2 integer, iObj3 integer, iCng integer,
  iQty1 KSN$DM_QTY, iQty2 KSN$DM_QTY, iSum KSN$DM_AMOUNT)
as
declare variable vDebit KSN$DM_AMOUNT;
declare variable vCredit KSN$DM_AMOUNT;
declare variable vQD1 KSN$DM_QTY;
declare variable vQD2 KSN$DM_QTY;
declare variable vQC1 KSN$DM_QTY;
declare variable vQC2 KSN$DM_QTY;
declare variable vCngLevel smallint;
declare variable vCng1 integer;
declare variable vCng2 integer;
declare variable vCng3 integer;
declare variable vLevel smallint;
declare variable vObj integer;
declare variable vFG smallint;
declare variable vLinkTo integer;
declare variable vName varchar(20);
declare variable vTitle varchar(100);
declare variable vSnap KSN$DM_DATE;
begin
  BalanceLevel = coalesce(BalanceLevel, 0);
  iObj1 = coalesce(iObj1, 0);
  iObj2 = coalesce(iObj2, 0);
  iObj3 = coalesce(iObj3, 0);
  iCng = coalesce(iCng, 0);
  iQty1 = coalesce(iQty1, 0);
  iQty2 = coalesce(iQty2, 0);
  iSum = coalesce(iSum, 0);
  vDebit = 0; vCredit = 0; vQD1 = 0; vQD2 = 0; vQC1 = 0; vQC2 = 0;
  if (iSIGN > 0) then
  begin
    vDebit = iSum; vQD1 = iQty1; vQD2 = iQty2;
  end
  else
  begin
    vCredit = iSum; vQC1 = iQty1; vQC2 = iQty2;
  end

  /* The consignment is kept on the deepest level of the path only. */
  vCngLevel = iif(iObj3 <> 0, 3, iif(iObj2 <> 0, 2, 1));
  vCng1 = iif(vCngLevel = 1, iCng, 0);
  vCng2 = iif(vCngLevel = 2, iCng, 0);
  vCng3 = iif(vCngLevel = 3, iCng, 0);

  vLevel = 1;
  while (vLevel <= 3) do
  begin
    vObj = decode(vLevel, 1, iObj1, 2, iObj2, iObj3);
    if (vObj <> 0) then
    begin
      vFG = null;
      vLinkTo = null;
      select o.FG, o.LinkTo from KSN$OBJ o where o.ID = :vObj into :vFG, :vLinkTo;
      if (coalesce(vLinkTo, 0) <> 0 or vFG = 1) then
      begin
        select a.Name from ACCOUNT a where a.ID = :iAccount into :vName;
        if (coalesce(vLinkTo, 0) <> 0) then
          exception EX_MODI 'Cannot store object link level ' || vLevel || ' to detail of Account "' || vName || '"';
        select t.Title from KSN$TRANSLATE t where t.OBJID = :vObj and t.LANGID = 0 into :vTitle;
        exception EX_MODI 'Can not store group"' || coalesce(vTitle, '') || '" to Account "' || vName || '"';
      end
    end
    vLevel = vLevel + 1;
  end

  if (BalanceLevel < 1) then
    execute procedure KSN$UPDATE_TRO 0, :iDate, :iAccount, :vDebit, :vCredit,
      :vQD1, :vQC1, :vQD2, :vQC2, 0, 0, 0, 0;
  if (iObj3 <> 0 and BalanceLevel < 4) then
    execute procedure KSN$UPDATE_TRO 3, :iDate, :iAccount, :vDebit, :vCredit,
      :vQD1, :vQC1, :vQD2, :vQC2, :iObj3, :iObj2, :iObj1, :vCng3;
  if (iObj2 <> 0 and BalanceLevel < 3) then
    execute procedure KSN$UPDATE_TRO 2, :iDate, :iAccount, :vDebit, :vCredit,
      :vQD1, :vQC1, :vQD2, :vQC2, :iObj2, :iObj1, 0, :vCng2;
  if (iObj1 <> 0 and BalanceLevel < 2) then
    execute procedure KSN$UPDATE_TRO 1, :iDate, :iAccount, :vDebit, :vCredit,
      :vQD1, :vQC1, :vQD2, :vQC2, :iObj1, 0, 0, :vCng1;

  /* Snapshots after the entry's date carry its balance: debit minus credit. */
  vDebit = vDebit - vCredit;
  vQD1 = vQD1 - vQC1;
  vQD2 = vQD2 - vQC2;
  for select r.xDate from DateRange r
    where r.RID = :iRID and r.xDate > :iDate
    order by r.xDate
    into :vSnap do
  begin
    if (BalanceLevel < 1) then
      execute procedure KSN$UPDATE_DETAIL :vSnap, :iAccount, :vDebit, :vQD1, :vQD2, 0, 0, 0, 0, :iRID;
    if (iObj3 <> 0 and BalanceLevel < 4) then
      execute procedure KSN$UPDATE_DETAIL :vSnap, :iAccount, :vDebit, :vQD1, :vQD2,
        :iObj3, :iObj2, :iObj1, :vCng3, :iRID;
    if (iObj2 <> 0 and BalanceLevel < 3) then
      execute procedure KSN$UPDATE_DETAIL :vSnap, :iAccount, :vDebit, :vQD1, :vQD2,
        :iObj2, :iObj1, 0, :vCng2, :iRID;
    if (iObj1 <> 0 and BalanceLevel < 2) then
      execute procedure KSN$UPDATE_DETAIL :vSnap, :iAccount, :vDebit, :vQD1, :vQD2,
        :iObj1, 0, 0, :vCng1, :iRID;
  end
end^

create procedure KSN$ChangeBalance (iAccount integer, iObj1 integer, iObj2 integer,
  iObj3 integer, iCng integer, iQty1 KSN$DM_QTY, iQty2 KSN$DM_QTY, iSum KSN$DM_AMOUNT)
as
declare variable vRID integer;
declare variable vName varchar(20);
declare variable vCngType integer;
declare variable vFlags integer;
declare variable vMax integer;
declare variable vCng1 integer;
declare variable vCng2 integer;
declare variable vCng3 integer;
declare variable vSnap KSN$DM_DATE;
begin
  select a.RID, a.Name, a.CNG, coalesce(a.Flags, 0), a.MaxLevel
    from ACCOUNT a where a.ID = :iAccount
    into :vRID, :vName, :vCngType, :vFlags, :vMax;
  iSum = coalesce(iSum, 0);
  iQty1 = iif(bin_and(vFlags, 1) <> 0, coalesce(iQty1, 0), 0);
  iQty2 = iif(bin_and(vFlags, 2) <> 0, coalesce(iQty2, 0), 0);

  /* As for entries: an account that tracks no consignment kind keeps none. */
  iCng = iif(vCngType is null, 0, coalesce(iCng, 0));
  if (iCng <> 0 and not exists (select 1 from CNG c where c.ID = :iCng and c.CNG_Type = :vCngType)) then
    exception EX_MODI 'Unassigned Consignment of Account "' || vName || '"';
  vCng1 = iif(vMax = 1, iCng, 0);
  vCng2 = iif(vMax = 2, iCng, 0);
  vCng3 = iif(vMax = 3, iCng, 0);

  if (vMax < 1) then iObj1 = 0;
  if (vMax < 2) then iObj2 = 0;
  if (vMax < 3) then iObj3 = 0;
  if (vMax >= 1) then
    execute procedure KSN$TestObject :iObj1, bin_and(:vFlags, 4), :vName, 1 returning_values :iObj1;
  if (vMax >= 2) then
    execute procedure KSN$TestObject :iObj2, bin_and(:vFlags, 8), :vName, 2 returning_values :iObj2;
  if (vMax >= 3) then
    execute procedure KSN$TestObject :iObj3, bin_and(:vFlags, 16), :vName, 3 returning_values :iObj3;

  for select r.xDate from DateRange r where r.RID = :vRID order by r.xDate into :vSnap do
  begin
    execute procedure KSN$UPDATE_DETAIL :vSnap, :iAccount, :iSum, :iQty1, :iQty2, 0, 0, 0, 0, :vRID;
    if (vMax >= 1) then
      execute procedure KSN$UPDATE_DETAIL :vSnap, :iAccount, :iSum, :iQty1, :iQty2,
        :iObj1, 0, 0, :vCng1, :vRID;
    if (vMax >= 2) then
      execute procedure KSN$UPDATE_DETAIL :vSnap, :iAccount, :iSum, :iQty1, :iQty2,
        :iObj2, :iObj1, 0, :vCng2, :vRID;
    if (vMax >= 3) then
      execute procedure KSN$UPDATE_DETAIL :vSnap, :iAccount, :iSum, :iQty1, :iQty2,
        :iObj3, :iObj2, :iObj1, :vCng3, :vRID;
  end
end^

create procedure KSN$ApplyTRNX (iObjID integer)
returns (cnt_insert integer, cnt_update integer, cnt_delete integer)
as
declare variable vDate KSN$DM_DATE;
declare variable vRID integer;
declare variable vIsAuto smallint;
declare variable vDR integer;
declare variable vOD1 integer;
declare variable vOD2 integer;
declare variable vOD3 integer;
declare variable vCD integer;
declare variable vQD1 KSN$DM_QTY;
declare variable vQD2 KSN$DM_QTY;
declare variable vCR integer;
declare variable vOC1 integer;
declare variable vOC2 integer;
declare variable vOC3 integer;
declare variable vCC integer;
declare variable vQC1 KSN$DM_QTY;
declare variable vQC2 KSN$DM_QTY;
declare variable vSum KSN$DM_AMOUNT;
declare variable vFound smallint;
declare variable nQD1 KSN$DM_QTY;
declare variable nQD2 KSN$DM_QTY;
declare variable nQC1 KSN$DM_QTY;
declare variable nQC2 KSN$DM_QTY;
declare variable nSum KSN$DM_AMOUNT;
begin
  cnt_insert = 0;
  cnt_update = 0;
  cnt_delete = 0;
  for select s.xDate, s.RID, s.IsAuto, s.DR, s.OD1, s.OD2, s.OD3, s.CD,
      coalesce(s.QD1, 0), coalesce(s.QD2, 0), s.CR, s.OC1, s.OC2, s.OC3, s.CC,
      coalesce(s.QC1, 0), coalesce(s.QC2, 0), coalesce(s.xSum, 0)
    from KSN$SumTRN s where s.ObjID = :iObjID
    into :vDate, :vRID, :vIsAuto, :vDR, :vOD1, :vOD2, :vOD3, :vCD, :vQD1, :vQD2,
      :vCR, :vOC1, :vOC2, :vOC3, :vCC, :vQC1, :vQC2, :vSum do
  begin
    if (not (vQD1 = 0 and vQD2 = 0 and vQC1 = 0 and vQC2 = 0 and vSum = 0)) then
    begin
      vFound = 0;
      select 1, e.QD1 + :vQD1, e.QD2 + :vQD2, e.QC1 + :vQC1, e.QC2 + :vQC2, e.xSum + :vSum
        from TRN e
        where e.ObjID = :iObjID and e.xDate = :vDate and e.IsAuto = :vIsAuto
          and e.DR = :vDR and e.OD1 = :vOD1 and e.CD = :vCD and e.OD2 = :vOD2 and e.OD3 = :vOD3
          and e.CR = :vCR and e.OC1 = :vOC1 and e.CC = :vCC and e.OC2 = :vOC2 and e.OC3 = :vOC3
        into :vFound, :nQD1, :nQD2, :nQC1, :nQC2, :nSum;
      if (vFound = 0) then
      begin
        /* Bit 4: the staging trigger has normalised the entry already. */
        insert into TRN (ObjID, xDate, RID, IsAuto, DR, OD1, OD2, OD3, CD, QD1, QD2,
            CR, OC1, OC2, OC3, CC, QC1, QC2, xSum)
          values (:iObjID, :vDate, :vRID, :vIsAuto + 4, :vDR, :vOD1, :vOD2, :vOD3, :vCD,
            :vQD1, :vQD2, :vCR, :vOC1, :vOC2, :vOC3, :vCC, :vQC1, :vQC2, :vSum);
        cnt_insert = cnt_insert + 1;
      end
      else if (nQD1 = 0 and nQD2 = 0 and nQC1 = 0 and nQC2 = 0 and nSum = 0) then
      begin
        delete from TRN e
          where e.ObjID = :iObjID and e.xDate = :vDate and e.IsAuto = :vIsAuto
            and e.DR = :vDR and e.OD1 = :vOD1 and e.CD = :vCD and e.OD2 = :vOD2 and e.OD3 = :vOD3
            and e.CR = :vCR and e.OC1 = :vOC1 and e.CC = :vCC and e.OC2 = :vOC2 and e.OC3 = :vOC3;
        cnt_delete = cnt_delete + 1;
      end
      else
      begin
        update TRN e set e.QD1 = :nQD1, e.QD2 = :nQD2, e.QC1 = :nQC1, e.QC2 = :nQC2,
            e.xSum = :nSum, e.IsAuto = e.IsAuto + 4
          where e.ObjID = :iObjID and e.xDate = :vDate and e.IsAuto = :vIsAuto
            and e.DR = :vDR and e.OD1 = :vOD1 and e.CD = :vCD and e.OD2 = :vOD2 and e.OD3 = :vOD3
            and e.CR = :vCR and e.OC1 = :vOC1 and e.CC = :vCC and e.OC2 = :vOC2 and e.OC3 = :vOC3;
        cnt_update = cnt_update + 1;
      end
    end
  end
  delete from KSN$TRN s where s.ObjID = :iObjID;
  suspend;
end^

create procedure KSN$ApplyTRN (iObjID integer)
as
declare variable vIns integer;
declare variable vUpd integer;
declare variable vDel integer;
begin
  execute procedure KSN$ApplyTRNX :iObjID returning_values :vIns, :vUpd, :vDel;
end^

/* Stages the negation of the document's automatic entries. Consignments are
   not copied: automatic entries are staged with consignment 0. */
create procedure KSN$UndoTRN (xID integer)
as
begin
  insert into KSN$TRN (ObjID, IsAuto, xDate, DR, OD1, OD2, OD3, CR, OC1, OC2, OC3,
      xSum, QD1, QD2, QC1, QC2)
    select e.ObjID, e.IsAuto, e.xDate, e.DR, e.OD1, e.OD2, e.OD3, e.CR, e.OC1, e.OC2, e.OC3,
      -e.xSum, -e.QD1, -e.QD2, -e.QC1, -e.QC2
    from TRN e
    where e.ObjID = :xID and e.IsAuto in (1, 3);
end^

set term ; ^
!commit;

/* The procedures report their own texts through EX_MODI: they, not the
   users, hold the right to raise it. */
grant usage on exception EX_MODI to procedure KSN$CheckBalance;
grant usage on exception EX_MODI to procedure KSN$TestObject;
grant usage on exception EX_MODI to procedure KSN$UPDATE_TRO;
grant usage on exception EX_MODI to procedure KSN$ApplyBalance;
grant usage on exception EX_MODI to procedure KSN$ChangeBalance;
grant all on TRO to procedure KSN$UPDATE_TRO;
grant all on Detail to procedure KSN$UPDATE_DETAIL;
grant execute on procedure KSN$UPDATE_TRO to procedure KSN$ApplyBalance;
grant execute on procedure KSN$UPDATE_DETAIL to procedure KSN$ApplyBalance;
grant execute on procedure KSN$UPDATE_DETAIL to procedure KSN$ChangeBalance;
grant execute on procedure KSN$TestObject to %%ROLE%;
grant execute on procedure KSN$ApplyTRNX to %%ROLE%;
grant execute on procedure KSN$ApplyTRN to %%ROLE%;
grant execute on procedure KSN$UndoTRN to %%ROLE%;
grant execute on procedure KSN$ChangeBalance to %%ROLE%;
!commit;
