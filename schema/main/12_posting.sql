/* Posting: normalising an entry side to its account, merging staged deltas
   into posted entries, reversing automatic entries, and keeping turnovers
   and balance snapshots in step, level by level. Paths in TRO and Detail
   are stored innermost first. */

/* Names the document that KSN$ApplyTRNX is merging while it keeps the
   turnovers and snapshots itself: the entry triggers leave that document's
   rows alone. A table rather than a context variable, so that only the
   procedure can set it and a failed statement takes it back. */
create global temporary table KSN$TRN_MERGE (
  ObjID KSN$DM_ID not null,
  constraint PK_KSN$TRN_MERGE primary key (ObjID)
) on commit delete rows;

/* A document's snapshot deltas netted per row and entry date while
   KSN$ApplyTRNX merges it. */
create global temporary table KSN$TRN_NET (
  ObjID KSN$DM_ID not null,
  ACCN KSN$DM_ID not null,
  Obj1 KSN$DM_ID not null,
  Obj2 KSN$DM_ID not null,
  Obj3 KSN$DM_ID not null,
  CNG KSN$DM_ID not null,
  xDate KSN$DM_DATE not null,
  RID KSN$DM_ID not null,
  xSum KSN$DM_AMOUNT not null,
  Qty1 KSN$DM_QTY not null,
  Qty2 KSN$DM_QTY not null,
  constraint PK_KSN$TRN_NET primary key (ObjID, ACCN, Obj1, Obj2, Obj3, CNG, xDate)
) on commit delete rows;
!commit;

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

  /* Flags 4, 8 and 16 let levels 1, 2 and 3 stay empty: object 1. The
     level-2 text has always carried a second blank. Written out level by
     level: every entry is staged through here twice. */
  oObj1 = 0;
  oObj2 = 0;
  oObj3 = 0;
  if (coalesce(vGID1, 0) <> 0) then
  begin
    oObj1 = coalesce(iObj1, 0);
    if (oObj1 = 0) then
    begin
      if (bin_and(vFlags, 4) = 0) then
        exception EX_MODI 'Unassigned level 1 detail of Account ' || vName;
      oObj1 = 1;
    end
  end
  if (coalesce(vGID2, 0) <> 0) then
  begin
    oObj2 = coalesce(iObj2, 0);
    if (oObj2 = 0) then
    begin
      if (bin_and(vFlags, 8) = 0) then
        exception EX_MODI 'Unassigned level 2 detail of Account  ' || vName;
      oObj2 = 1;
    end
  end
  if (coalesce(vGID3, 0) <> 0) then
  begin
    oObj3 = coalesce(iObj3, 0);
    if (oObj3 = 0) then
    begin
      if (bin_and(vFlags, 16) = 0) then
        exception EX_MODI 'Unassigned level 3 detail of Account ' || vName;
      oObj3 = 1;
    end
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

/* Adds one delta to a snapshot row at every snapshot date of the ledger
   after iDate, the snapshot dates driving one statement. Each row follows
   KSN$UPDATE_DETAIL: a level row that reaches 0 goes, a total row stays.
   iNet 1 is for a document's net delta, which touches the rows without
   being one delta itself: a missing level row is then not written for a
   net 0, and a net 0 changes no present row. */
create procedure KSN$MERGE_DETAIL (iDate KSN$DM_DATE, iRID integer, iACCN integer,
  DSUM KSN$DM_AMOUNT, DQty1 KSN$DM_QTY, DQty2 KSN$DM_QTY, iObj1 integer, iObj2 integer,
  iObj3 integer, iCng integer, iNet smallint)
as
declare variable vTotal smallint;
declare variable vZero smallint;
begin
  DSUM = coalesce(DSUM, 0);
  DQty1 = coalesce(DQty1, 0);
  DQty2 = coalesce(DQty2, 0);
  if (coalesce(iRID, 0) = 0) then
    select a.RID from ACCOUNT a where a.ID = :iACCN into :iRID;
  vTotal = iif(iObj1 = 0 and iObj2 = 0 and iObj3 = 0 and iCng = 0, 1, 0);
  vZero = iif(DSUM = 0 and DQty1 = 0 and DQty2 = 0, 1, 0);
  merge into Detail d
    using (select r.xDate from DateRange r where r.RID = :iRID and r.xDate > :iDate) r
    on d.Obj1 = :iObj1 and d.xDate = r.xDate and d.ACCN = :iACCN and d.CNG = :iCng
      and d.Obj2 = :iObj2 and d.Obj3 = :iObj3
    when matched and :vTotal = 0 and d.xSum + :DSUM = 0 and d.Qty1 + :DQty1 = 0
        and d.Qty2 + :DQty2 = 0 then
      delete
    when matched and (:iNet = 0 or :vZero = 0) then
      update set xSum = d.xSum + :DSUM, Qty1 = d.Qty1 + :DQty1, Qty2 = d.Qty2 + :DQty2
    when not matched and (:iNet = 0 or :vZero = 0 or :vTotal = 1) then
      insert (xDate, ACCN, RID, Obj1, CNG, Obj2, Obj3, xSum, Qty1, Qty2)
        values (r.xDate, :iACCN, :iRID, :iObj1, :iCng, :iObj2, :iObj3, :DSUM, :DQty1, :DQty2);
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

  /* Snapshots after the entry's date carry its balance: debit minus credit.
     Each level's rows at all later dates take one statement. */
  if (exists (select 1 from DateRange r where r.RID = :iRID and r.xDate > :iDate)) then
  begin
    vDebit = vDebit - vCredit;
    vQD1 = vQD1 - vQC1;
    vQD2 = vQD2 - vQC2;
    if (BalanceLevel < 1) then
      execute procedure KSN$MERGE_DETAIL :iDate, :iRID, :iAccount, :vDebit, :vQD1, :vQD2, 0, 0, 0, 0, 0;
    if (iObj3 <> 0 and BalanceLevel < 4) then
      execute procedure KSN$MERGE_DETAIL :iDate, :iRID, :iAccount, :vDebit, :vQD1, :vQD2,
        :iObj3, :iObj2, :iObj1, :vCng3, 0;
    if (iObj2 <> 0 and BalanceLevel < 3) then
      execute procedure KSN$MERGE_DETAIL :iDate, :iRID, :iAccount, :vDebit, :vQD1, :vQD2,
        :iObj2, :iObj1, 0, :vCng2, 0;
    if (iObj1 <> 0 and BalanceLevel < 2) then
      execute procedure KSN$MERGE_DETAIL :iDate, :iRID, :iAccount, :vDebit, :vQD1, :vQD2,
        :iObj1, 0, 0, :vCng1, 0;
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

/* The merge of KSN$ApplyTRNX, keeping turnovers and snapshots itself
   rather than through the row triggers of TRN, which would write them entry
   by entry and a snapshot row at every later date for each entry. Here the
   turnovers are written in the triggers' own order, and the snapshot deltas
   are netted over the whole document in KSN$TRN_NET and written once per
   row, so every row comes out as the triggers would leave it. What it
   cannot vouch for (an entry side of amount 0 before a later snapshot,
   whose delta of 0 the triggers write differently; an object that would be
   refused; a closed period the user may not post to; a link entry, which
   skips levels) it refuses by raising: being one statement, it then leaves
   nothing behind, and KSN$ApplyTRNX merges that document row by row through
   the triggers, which also raise any error in their own order. The sides
   of an entry are applied in a loop here rather than by a call each: a
   call costs about as much as a side's statements. */
create procedure KSN$MERGE_TRN (iObjID integer)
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
declare variable vNewSum KSN$DM_AMOUNT;
declare variable oRID integer;
declare variable oQD1 KSN$DM_QTY;
declare variable oQD2 KSN$DM_QTY;
declare variable oQC1 KSN$DM_QTY;
declare variable oQC2 KSN$DM_QTY;
declare variable oSum KSN$DM_AMOUNT;
declare variable vLedger integer;
declare variable vLastRID integer;
declare variable vLastSnap KSN$DM_DATE;
declare variable vLock smallint;
declare variable vSnap smallint;
declare variable vAction smallint;
declare variable vSide smallint;
declare variable vLastSide smallint;
/* one side of an entry as it is applied */
declare variable aSign smallint;
declare variable aAccount integer;
declare variable aObj1 integer;
declare variable aObj2 integer;
declare variable aObj3 integer;
declare variable aCng integer;
declare variable aQty1 KSN$DM_QTY;
declare variable aQty2 KSN$DM_QTY;
declare variable aSum KSN$DM_AMOUNT;
declare variable vDebit KSN$DM_AMOUNT;
declare variable vCredit KSN$DM_AMOUNT;
declare variable aQD1 KSN$DM_QTY;
declare variable aQD2 KSN$DM_QTY;
declare variable aQC1 KSN$DM_QTY;
declare variable aQC2 KSN$DM_QTY;
declare variable vDelta KSN$DM_AMOUNT;
declare variable vDelta1 KSN$DM_QTY;
declare variable vDelta2 KSN$DM_QTY;
declare variable vCngLevel smallint;
declare variable vStep smallint;
declare variable vLevel smallint;
declare variable vObj integer;
declare variable vFG smallint;
declare variable vLinkTo integer;
declare variable vT1 integer;
declare variable vT2 integer;
declare variable vT3 integer;
declare variable vTC integer;
declare variable vSrt integer;
begin
  cnt_insert = 0;
  cnt_update = 0;
  cnt_delete = 0;
  insert into KSN$TRN_MERGE (ObjID) values (:iObjID);

  /* Entries in the order of the row by row merge, each applied where its
     triggers would apply it: before an insert or update of the entry, after
     its delete; new values, then old. */
  vLastRID = null;
  for select s.xDate, s.RID, s.IsAuto, s.DR, s.OD1, s.OD2, s.OD3, s.CD,
      coalesce(s.QD1, 0), coalesce(s.QD2, 0), s.CR, s.OC1, s.OC2, s.OC3, s.CC,
      coalesce(s.QC1, 0), coalesce(s.QC2, 0), coalesce(s.xSum, 0)
    from KSN$SumTRN s where s.ObjID = :iObjID
    into :vDate, :vRID, :vIsAuto, :vDR, :vOD1, :vOD2, :vOD3, :vCD, :vQD1, :vQD2,
      :vCR, :vOC1, :vOC2, :vOC3, :vCC, :vQC1, :vQC2, :vSum do
  begin
    if (not (vQD1 = 0 and vQD2 = 0 and vQC1 = 0 and vQC2 = 0 and vSum = 0)) then
    begin
      if (bin_and(vIsAuto, 2) <> 0) then
        exception EX_MODI 'Link entry';
      vFound = 0;
      oRID = null;
      select 1, e.RID, e.QD1, e.QD2, e.QC1, e.QC2, e.xSum
        from TRN e
        where e.ObjID = :iObjID and e.xDate = :vDate and e.IsAuto = :vIsAuto
          and e.DR = :vDR and e.OD1 = :vOD1 and e.CD = :vCD and e.OD2 = :vOD2 and e.OD3 = :vOD3
          and e.CR = :vCR and e.OC1 = :vOC1 and e.CC = :vCC and e.OC2 = :vOC2 and e.OC3 = :vOC3
        into :vFound, :oRID, :oQD1, :oQD2, :oQC1, :oQC2, :oSum;

      /* The triggers apply an entry when its ledger is not locked; its
         snapshots only change when a snapshot date follows it. */
      vLedger = iif(vFound = 1, oRID, vRID);
      if (vLedger is distinct from vLastRID) then
      begin
        vLastRID = vLedger;
        vLock = null;
        vLastSnap = null;
        select r.LOCK_ACCN, (select max(d.xDate) from DateRange d where d.RID = r.ID)
          from KSN$REFLECTION r where r.ID = :vLedger
          into :vLock, :vLastSnap;
      end
      vSnap = iif(vLastSnap > vDate, 1, 0);

      /* vAction 1 inserts the entry, 2 deletes it, 3 updates it. Sides 0
         and 1 apply the new values to the debit and the credit side, sides
         2 and 3 take the old ones back. */
      if (vFound = 0) then
      begin
        vAction = 1;
        vSide = 0;
        vLastSide = 1;
        nQD1 = vQD1;
        nQD2 = vQD2;
        nQC1 = vQC1;
        nQC2 = vQC2;
        vNewSum = vSum;
      end
      else
      begin
        nQD1 = oQD1 + vQD1;
        nQD2 = oQD2 + vQD2;
        nQC1 = oQC1 + vQC1;
        nQC2 = oQC2 + vQC2;
        nSum = oSum + vSum;
        if (vLock = 0 and vSnap = 1 and oSum = 0) then
          exception EX_MODI 'Side of amount 0';
        vAction = iif(nQD1 = 0 and nQD2 = 0 and nQC1 = 0 and nQC2 = 0 and nSum = 0, 2, 3);
        vSide = iif(vAction = 2, 2, 0);
        vLastSide = 3;
        vNewSum = nSum;
      end
      if (vAction <> 2) then
      begin
        %%D1vNewSum = round(vNewSum, 2);%
        if (vLock = 0 and vSnap = 1 and vNewSum = 0) then
          exception EX_MODI 'Side of amount 0';
      end
      if (vLock is distinct from 0) then
        vSide = 4;

      if (vAction = 2) then
      begin
        delete from TRN e
          where e.ObjID = :iObjID and e.xDate = :vDate and e.IsAuto = :vIsAuto
            and e.DR = :vDR and e.OD1 = :vOD1 and e.CD = :vCD and e.OD2 = :vOD2 and e.OD3 = :vOD3
            and e.CR = :vCR and e.OC1 = :vOC1 and e.CC = :vCC and e.OC2 = :vOC2 and e.OC3 = :vOC3;
        cnt_delete = cnt_delete + 1;
      end

      /* Each side as KSN$ApplyBalance applies it at balance level 0: the
         objects checked, then the turnovers of the total and of levels 3, 2
         and 1. A total row that is new, or any row that comes to 0, goes
         through KSN$UPDATE_TRO itself. Before a later snapshot the side's
         delta is added to the document's net in KSN$TRN_NET. */
      while (vSide <= vLastSide) do
      begin
        aSign = iif(bin_and(vSide, 1) = 0, 1, -1);
        aAccount = iif(aSign > 0, vDR, vCR);
        aObj1 = iif(aSign > 0, vOD1, vOC1);
        aObj2 = iif(aSign > 0, vOD2, vOC2);
        aObj3 = iif(aSign > 0, vOD3, vOC3);
        aCng = iif(aSign > 0, vCD, vCC);
        if (vSide < 2) then
        begin
          aQty1 = iif(aSign > 0, nQD1, nQC1);
          aQty2 = iif(aSign > 0, nQD2, nQC2);
          aSum = vNewSum;
        end
        else
        begin
          aQty1 = -iif(aSign > 0, oQD1, oQC1);
          aQty2 = -iif(aSign > 0, oQD2, oQC2);
          aSum = -oSum;
        end

        vDebit = 0; vCredit = 0; aQD1 = 0; aQD2 = 0; aQC1 = 0; aQC2 = 0;
        if (aSign > 0) then
        begin
          vDebit = aSum; aQD1 = aQty1; aQD2 = aQty2;
        end
        else
        begin
          vCredit = aSum; aQC1 = aQty1; aQC2 = aQty2;
        end
        vDelta = vDebit - vCredit;
        vDelta1 = aQD1 - aQC1;
        vDelta2 = aQD2 - aQC2;
        vCngLevel = iif(aObj3 <> 0, 3, iif(aObj2 <> 0, 2, 1));
        vStep = 0;
        while (vStep < 4) do
        begin
          /* The total, then levels 3, 2 and 1. */
          vLevel = decode(vStep, 0, 0, 1, 3, 2, 2, 1);
          vObj = decode(vLevel, 0, 0, 1, aObj1, 2, aObj2, aObj3);
          if (vLevel = 0 or vObj <> 0) then
          begin
            if (vObj <> 0) then
            begin
              vFG = null;
              vLinkTo = null;
              select o.FG, o.LinkTo from KSN$OBJ o where o.ID = :vObj into :vFG, :vLinkTo;
              if (coalesce(vLinkTo, 0) <> 0 or vFG = 1) then
                exception EX_MODI 'Refused object';
            end
            vT1 = vObj;
            vT2 = decode(vLevel, 0, 0, 1, 0, 2, aObj1, aObj2);
            vT3 = iif(vLevel = 3, aObj1, 0);
            vTC = iif(vLevel = vCngLevel, aCng, 0);
            vSrt = null;
            update TRO t set t.Debit = t.Debit + :vDebit, t.Credit = t.Credit + :vCredit,
                t.QD1 = t.QD1 + :aQD1, t.QC1 = t.QC1 + :aQC1, t.QD2 = t.QD2 + :aQD2, t.QC2 = t.QC2 + :aQC2
              where t.Obj1 = :vT1 and t.xDate = :vDate and t.ACCN = :aAccount and t.CNG = :vTC
                and t.Obj2 = :vT2 and t.Obj3 = :vT3
                and not (t.Debit + :vDebit = 0 and t.Credit + :vCredit = 0 and t.QD1 + :aQD1 = 0
                  and t.QC1 + :aQC1 = 0 and t.QD2 + :aQD2 = 0 and t.QC2 + :aQC2 = 0)
              returning t.SRT$DATE into :vSrt;
            if (row_count = 0 and vLevel = 0) then
              execute procedure KSN$UPDATE_TRO :vLevel, :vDate, :aAccount, :vDebit, :vCredit,
                :aQD1, :aQC1, :aQD2, :aQC2, :vT1, :vT2, :vT3, :vTC;
            else if (row_count = 0) then
            begin
              /* A new level row, as KSN$UPDATE_TRO inserts it; a present one
                 that comes to 0 goes through KSN$UPDATE_TRO. */
              insert into TRO (xDate, ACCN, Obj1, CNG, Obj2, Obj3, Debit, QD1, QD2, Credit, QC1, QC2, SRT$DATE)
                values (:vDate, :aAccount, :vT1, :vTC, :vT2, :vT3, :vDebit, :aQD1, :aQD2,
                  :vCredit, :aQC1, :aQC2, null);
              when gdscode unique_key_violation do
                execute procedure KSN$UPDATE_TRO :vLevel, :vDate, :aAccount, :vDebit, :vCredit,
                  :aQD1, :aQC1, :aQD2, :aQC2, :vT1, :vT2, :vT3, :vTC;
            end
            else if (vLevel = 0 and vSrt is not null and exists (select 1 from KSN$SRT s
                where s.SRT$ID = :vSrt and s.OBJECT_TYPE = 2 and upper(s.KSN$USER) = upper(current_user)
                  and bin_and(s.KSN$PRIVILEGE, 1) <> 0)) then
              exception EX_MODI 'Closed period';

            if (vSnap = 1) then
            begin
              update KSN$TRN_NET n set n.xSum = n.xSum + :vDelta, n.Qty1 = n.Qty1 + :vDelta1,
                  n.Qty2 = n.Qty2 + :vDelta2
                where n.ObjID = :iObjID and n.ACCN = :aAccount and n.Obj1 = :vT1 and n.Obj2 = :vT2
                  and n.Obj3 = :vT3 and n.CNG = :vTC and n.xDate = :vDate;
              if (row_count = 0) then
                insert into KSN$TRN_NET (ObjID, ACCN, Obj1, Obj2, Obj3, CNG, xDate, RID, xSum, Qty1, Qty2)
                  values (:iObjID, :aAccount, :vT1, :vT2, :vT3, :vTC, :vDate, :vLedger, :vDelta, :vDelta1,
                    :vDelta2);
            end
          end
          vStep = vStep + 1;
        end
        vSide = vSide + 1;
      end

      if (vAction = 1) then
      begin
        /* Bit 4: the staging trigger has normalised the entry already. */
        insert into TRN (ObjID, xDate, RID, IsAuto, DR, OD1, OD2, OD3, CD, QD1, QD2,
            CR, OC1, OC2, OC3, CC, QC1, QC2, xSum)
          values (:iObjID, :vDate, :vRID, :vIsAuto + 4, :vDR, :vOD1, :vOD2, :vOD3, :vCD,
            :vQD1, :vQD2, :vCR, :vOC1, :vOC2, :vOC3, :vCC, :vQC1, :vQC2, :vSum);
        cnt_insert = cnt_insert + 1;
      end
      else if (vAction = 3) then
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

  /* Snapshots: each row's net delta of the document, once. */
  for select n.RID, n.xDate, n.ACCN, n.Obj1, n.Obj2, n.Obj3, n.CNG, n.xSum, n.Qty1, n.Qty2
    from KSN$TRN_NET n where n.ObjID = :iObjID
    into :vRID, :vDate, :aAccount, :aObj1, :aObj2, :aObj3, :aCng, :aSum, :aQty1, :aQty2 do
    execute procedure KSN$MERGE_DETAIL :vDate, :vRID, :aAccount, :aSum, :aQty1, :aQty2,
      :aObj1, :aObj2, :aObj3, :aCng, 1;
  delete from KSN$TRN_NET n where n.ObjID = :iObjID;
  delete from KSN$TRN_MERGE m where m.ObjID = :iObjID;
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
declare variable vMerged smallint;
begin
  /* A refused merge has undone its own work, being one statement. */
  vMerged = 0;
  begin
    execute procedure KSN$MERGE_TRN :iObjID returning_values :cnt_insert, :cnt_update, :cnt_delete;
    vMerged = 1;
    when any do
      vMerged = 0;
  end

  if (vMerged = 0) then
  begin
    /* Row by row: the triggers apply each entry as it is written. */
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
grant usage on exception EX_MODI to procedure KSN$MERGE_TRN;
grant all on TRO to procedure KSN$UPDATE_TRO;
grant all on Detail to procedure KSN$UPDATE_DETAIL;
grant all on Detail to procedure KSN$MERGE_DETAIL;
grant all on TRO to procedure KSN$MERGE_TRN;
grant select on KSN$SRT to procedure KSN$MERGE_TRN;
grant all on KSN$TRN_MERGE to procedure KSN$MERGE_TRN;
grant all on KSN$TRN_NET to procedure KSN$MERGE_TRN;
grant execute on procedure KSN$UPDATE_TRO to procedure KSN$MERGE_TRN;
grant execute on procedure KSN$MERGE_DETAIL to procedure KSN$MERGE_TRN;
grant execute on procedure KSN$MERGE_TRN to procedure KSN$ApplyTRNX;
grant execute on procedure KSN$MERGE_DETAIL to procedure KSN$ApplyBalance;
grant execute on procedure KSN$UPDATE_TRO to procedure KSN$ApplyBalance;
grant execute on procedure KSN$UPDATE_DETAIL to procedure KSN$ApplyBalance;
grant execute on procedure KSN$UPDATE_DETAIL to procedure KSN$ChangeBalance;
grant execute on procedure KSN$TestObject to %%ROLE%;
grant execute on procedure KSN$ApplyTRNX to %%ROLE%;
grant execute on procedure KSN$ApplyTRN to %%ROLE%;
grant execute on procedure KSN$UndoTRN to %%ROLE%;
grant execute on procedure KSN$ChangeBalance to %%ROLE%;
!commit;
