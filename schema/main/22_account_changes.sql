/* Changing accounts: the zero balance rows of a new account, and the
   rewrite of what is stored for an account whose analytic levels change.
   Users hold no write access to Detail and TRO: these procedures do. Paths
   in TRO and Detail are stored innermost first, entries hold them outer
   first. */

/* An account's entries regrouped to its new levels, between the removal
   of the old rows and the insertion of the new ones. */
create global temporary table KSN$TRN_REBUILD (
  ObjID KSN$DM_ID not null,
  xDate KSN$DM_DATE not null,
  RID KSN$DM_ID not null,
  IsAuto smallint not null,
  DR KSN$DM_ID not null,
  OD1 KSN$DM_ID not null,
  OD2 KSN$DM_ID not null,
  OD3 KSN$DM_ID not null,
  CD KSN$DM_ID not null,
  QD1 KSN$DM_QTY,
  QD2 KSN$DM_QTY,
  CR KSN$DM_ID not null,
  OC1 KSN$DM_ID not null,
  OC2 KSN$DM_ID not null,
  OC3 KSN$DM_ID not null,
  CC KSN$DM_ID not null,
  QC1 KSN$DM_QTY,
  QC2 KSN$DM_QTY,
  xSum KSN$DM_AMOUNT
) on commit delete rows;
!commit;

set term ^ ;

/* A zero total row at every snapshot date of the account's ledger. */
create procedure KSN$ACCOUNT_TOTALS (iACCN integer)
as
begin
  insert into Detail (xDate, ACCN, RID, Obj1, CNG, Obj2, Obj3, xSum, Qty1, Qty2)
    select r.xDate, a.ID, a.RID, 0, 0, 0, 0, 0, 0, 0
    from ACCOUNT a join DateRange r on r.RID = a.RID
    where a.ID = :iACCN and not exists (select 1 from Detail d
      where d.Obj1 = 0 and d.xDate = r.xDate and d.ACCN = a.ID and d.CNG = 0 and d.Obj2 = 0 and d.Obj3 = 0);
end^

/* Adds to one snapshot row; a level row that reaches 0 goes, a total row
   stays. */
create procedure KSN$RS_ADD_DETAIL (iDate KSN$DM_DATE, iACCN integer, iRID integer,
  iObj1 integer, iObj2 integer, iObj3 integer, iCng integer,
  DSUM KSN$DM_AMOUNT, DQty1 KSN$DM_QTY, DQty2 KSN$DM_QTY)
as
begin
  if (DSUM = 0 and DQty1 = 0 and DQty2 = 0) then
    exit;
  update Detail d set d.xSum = d.xSum + :DSUM, d.Qty1 = d.Qty1 + :DQty1, d.Qty2 = d.Qty2 + :DQty2
    where d.Obj1 = :iObj1 and d.xDate = :iDate and d.ACCN = :iACCN and d.CNG = :iCng
      and d.Obj2 = :iObj2 and d.Obj3 = :iObj3;
  if (row_count = 0) then
    insert into Detail (xDate, ACCN, RID, Obj1, CNG, Obj2, Obj3, xSum, Qty1, Qty2)
      values (:iDate, :iACCN, :iRID, :iObj1, :iCng, :iObj2, :iObj3, :DSUM, :DQty1, :DQty2);
  else if (iObj1 <> 0 or iCng <> 0) then
    delete from Detail d
      where d.Obj1 = :iObj1 and d.xDate = :iDate and d.ACCN = :iACCN and d.CNG = :iCng
        and d.Obj2 = :iObj2 and d.Obj3 = :iObj3 and d.xSum = 0 and d.Qty1 = 0 and d.Qty2 = 0;
end^

/* Adds to one turnover row; a row at 0 may stay. */
create procedure KSN$RS_ADD_TRO (iDate KSN$DM_DATE, iACCN integer,
  iObj1 integer, iObj2 integer, iObj3 integer, iCng integer,
  DDebit KSN$DM_AMOUNT, DQD1 KSN$DM_QTY, DQD2 KSN$DM_QTY,
  DCredit KSN$DM_AMOUNT, DQC1 KSN$DM_QTY, DQC2 KSN$DM_QTY)
as
begin
  update TRO t set t.Debit = t.Debit + :DDebit, t.QD1 = t.QD1 + :DQD1, t.QD2 = t.QD2 + :DQD2,
      t.Credit = t.Credit + :DCredit, t.QC1 = t.QC1 + :DQC1, t.QC2 = t.QC2 + :DQC2
    where t.Obj1 = :iObj1 and t.xDate = :iDate and t.ACCN = :iACCN and t.CNG = :iCng
      and t.Obj2 = :iObj2 and t.Obj3 = :iObj3;
  if (row_count = 0) then
    insert into TRO (xDate, ACCN, Obj1, CNG, Obj2, Obj3, Debit, QD1, QD2, Credit, QC1, QC2)
      values (:iDate, :iACCN, :iObj1, :iCng, :iObj2, :iObj3, :DDebit, :DQD1, :DQD2, :DCredit, :DQC1, :DQC2);
end^

/* Rewrites an account's entries, snapshots and turnovers for new levels.
   Cn is the change of level n: 0 none, 3 made required (the "NULL" object
   1 moves to Tn), 4 added (every entry and row gets Tn at the level), 5
   removed (the level and its consignment go up one level). The ledger is
   locked for the caller's transaction: the account's total rows are held
   and the entry triggers leave balances to this procedure while
   LOCK_ACCN is set; it is cleared again before the procedure ends. */
create procedure KSN$RESTRUCTURE_ACCOUNT (iACCN integer, C1 integer, C2 integer, C3 integer,
  T1 integer, T2 integer, T3 integer)
as
declare variable vRID integer;
declare variable L integer;
declare variable C integer;
declare variable T integer;
declare variable P integer;
declare variable vDate KSN$DM_DATE;
declare variable vO1 integer;
declare variable vO2 integer;
declare variable vO3 integer;
declare variable vCng integer;
declare variable vSum KSN$DM_AMOUNT;
declare variable vQ1 KSN$DM_QTY;
declare variable vQ2 KSN$DM_QTY;
declare variable vCredit KSN$DM_AMOUNT;
declare variable vQC1 KSN$DM_QTY;
declare variable vQC2 KSN$DM_QTY;
begin
  C1 = coalesce(C1, 0); C2 = coalesce(C2, 0); C3 = coalesce(C3, 0);
  T1 = coalesce(T1, 0); T2 = coalesce(T2, 0); T3 = coalesce(T3, 0);
  if (C1 = 0 and C2 = 0 and C3 = 0) then
    exit;
  if (C1 not in (0, 3, 4, 5) or C2 not in (0, 3, 4, 5) or C3 not in (0, 3, 4, 5)) then
    exception EX_MODI 'Unknown level change';
  if ((C1 in (3, 4) and T1 = 0) or (C2 in (3, 4) and T2 = 0) or (C3 in (3, 4) and T3 = 0)
      or (C1 = 3 and T1 = 1) or (C2 = 3 and T2 = 1) or (C3 = 3 and T3 = 1)) then
    exception EX_MODI 'No object to move the amounts to';
  select a.RID from ACCOUNT a where a.ID = :iACCN into :vRID;
  if (vRID is null) then
    exception EX_MODI 'Account ' || iACCN || ' not found';

  /* Lock: the account's total rows, then the ledger. */
  update Detail d set d.ACCN = d.ACCN
    where d.Obj1 = 0 and d.Obj2 = 0 and d.Obj3 = 0 and d.CNG = 0 and d.ACCN = :iACCN;
  update KSN$REFLECTION r set r.LOCK_ACCN = 1 where r.ID = :vRID;

  /* Entries, debit side then credit side; entries that become equal merge. */
  delete from KSN$TRN_REBUILD;
  insert into KSN$TRN_REBUILD (ObjID, xDate, RID, IsAuto, DR, OD1, OD2, OD3, CD, QD1, QD2,
      CR, OC1, OC2, OC3, CC, QC1, QC2, xSum)
    select x.ObjID, x.xDate, x.RID, x.IsAuto, x.DR, x.N1, x.N2, x.N3, x.CD, sum(x.QD1), sum(x.QD2),
        x.CR, x.OC1, x.OC2, x.OC3, x.CC, sum(x.QC1), sum(x.QC2), sum(x.xSum)
    from (select e.ObjID, e.xDate, e.RID, e.IsAuto, e.DR,
          decode(:C1, 0, e.OD1, 5, 0, 3, iif(e.OD1 = 1, :T1, e.OD1), iif(e.OD1 = 0, :T1, e.OD1)) as N1,
          decode(:C2, 0, e.OD2, 5, 0, 3, iif(e.OD2 = 1, :T2, e.OD2), iif(e.OD2 = 0, :T2, e.OD2)) as N2,
          decode(:C3, 0, e.OD3, 5, 0, 3, iif(e.OD3 = 1, :T3, e.OD3), iif(e.OD3 = 0, :T3, e.OD3)) as N3,
          e.CD, e.QD1, e.QD2, e.CR, e.OC1, e.OC2, e.OC3, e.CC, e.QC1, e.QC2, e.xSum
        from TRN e where e.DR = :iACCN) x
    group by x.ObjID, x.xDate, x.RID, x.IsAuto, x.DR, x.N1, x.N2, x.N3, x.CD, x.CR, x.OC1, x.OC2, x.OC3, x.CC;
  delete from TRN e where e.DR = :iACCN;
  insert into TRN (ObjID, xDate, RID, IsAuto, DR, OD1, OD2, OD3, CD, QD1, QD2,
      CR, OC1, OC2, OC3, CC, QC1, QC2, xSum)
    select ObjID, xDate, RID, IsAuto, DR, OD1, OD2, OD3, CD, QD1, QD2, CR, OC1, OC2, OC3, CC, QC1, QC2, xSum
    from KSN$TRN_REBUILD b
    where not (b.QD1 = 0 and b.QD2 = 0 and b.QC1 = 0 and b.QC2 = 0 and b.xSum = 0);
  delete from KSN$TRN_REBUILD;
  insert into KSN$TRN_REBUILD (ObjID, xDate, RID, IsAuto, DR, OD1, OD2, OD3, CD, QD1, QD2,
      CR, OC1, OC2, OC3, CC, QC1, QC2, xSum)
    select x.ObjID, x.xDate, x.RID, x.IsAuto, x.DR, x.OD1, x.OD2, x.OD3, x.CD, sum(x.QD1), sum(x.QD2),
        x.CR, x.N1, x.N2, x.N3, x.CC, sum(x.QC1), sum(x.QC2), sum(x.xSum)
    from (select e.ObjID, e.xDate, e.RID, e.IsAuto, e.DR, e.OD1, e.OD2, e.OD3, e.CD, e.QD1, e.QD2, e.CR,
          decode(:C1, 0, e.OC1, 5, 0, 3, iif(e.OC1 = 1, :T1, e.OC1), iif(e.OC1 = 0, :T1, e.OC1)) as N1,
          decode(:C2, 0, e.OC2, 5, 0, 3, iif(e.OC2 = 1, :T2, e.OC2), iif(e.OC2 = 0, :T2, e.OC2)) as N2,
          decode(:C3, 0, e.OC3, 5, 0, 3, iif(e.OC3 = 1, :T3, e.OC3), iif(e.OC3 = 0, :T3, e.OC3)) as N3,
          e.CC, e.QC1, e.QC2, e.xSum
        from TRN e where e.CR = :iACCN) x
    group by x.ObjID, x.xDate, x.RID, x.IsAuto, x.DR, x.OD1, x.OD2, x.OD3, x.CD, x.CR, x.N1, x.N2, x.N3, x.CC;
  delete from TRN e where e.CR = :iACCN;
  insert into TRN (ObjID, xDate, RID, IsAuto, DR, OD1, OD2, OD3, CD, QD1, QD2,
      CR, OC1, OC2, OC3, CC, QC1, QC2, xSum)
    select ObjID, xDate, RID, IsAuto, DR, OD1, OD2, OD3, CD, QD1, QD2, CR, OC1, OC2, OC3, CC, QC1, QC2, xSum
    from KSN$TRN_REBUILD b
    where not (b.QD1 = 0 and b.QD2 = 0 and b.QC1 = 0 and b.QC2 = 0 and b.xSum = 0);
  delete from KSN$TRN_REBUILD;

  /* Removed levels, deepest first: a level's consignment moves to the
     level above, then its rows go. */
  L = 3;
  while (L >= 1) do
  begin
    C = decode(L, 1, C1, 2, C2, C3);
    if (C = 5) then
    begin
      if (L > 1) then
      begin
        for select d.xDate, d.Obj2, d.Obj3, d.CNG, d.xSum, d.Qty1, d.Qty2 from Detail d
          where d.ACCN = :iACCN and d.CNG <> 0
            and iif(d.Obj3 <> 0, 3, iif(d.Obj2 <> 0, 2, iif(d.Obj1 <> 0, 1, 0))) = :L
          into :vDate, :vO1, :vO2, :vCng, :vSum, :vQ1, :vQ2 do
        begin
          execute procedure KSN$RS_ADD_DETAIL :vDate, :iACCN, :vRID, :vO1, :vO2, 0, 0, -:vSum, -:vQ1, -:vQ2;
          execute procedure KSN$RS_ADD_DETAIL :vDate, :iACCN, :vRID, :vO1, :vO2, 0, :vCng, :vSum, :vQ1, :vQ2;
        end
        for select t.xDate, t.Obj2, t.Obj3, t.CNG, t.Debit, t.QD1, t.QD2, t.Credit, t.QC1, t.QC2 from TRO t
          where t.ACCN = :iACCN and t.CNG <> 0
            and iif(t.Obj3 <> 0, 3, iif(t.Obj2 <> 0, 2, iif(t.Obj1 <> 0, 1, 0))) = :L
          into :vDate, :vO1, :vO2, :vCng, :vSum, :vQ1, :vQ2, :vCredit, :vQC1, :vQC2 do
        begin
          execute procedure KSN$RS_ADD_TRO :vDate, :iACCN, :vO1, :vO2, 0, 0,
            -:vSum, -:vQ1, -:vQ2, -:vCredit, -:vQC1, -:vQC2;
          execute procedure KSN$RS_ADD_TRO :vDate, :iACCN, :vO1, :vO2, 0, :vCng,
            :vSum, :vQ1, :vQ2, :vCredit, :vQC1, :vQC2;
        end
      end
      delete from Detail d where d.ACCN = :iACCN
        and iif(d.Obj3 <> 0, 3, iif(d.Obj2 <> 0, 2, iif(d.Obj1 <> 0, 1, 0))) = :L;
      delete from TRO t where t.ACCN = :iACCN
        and iif(t.Obj3 <> 0, 3, iif(t.Obj2 <> 0, 2, iif(t.Obj1 <> 0, 1, 0))) = :L;
    end
    L = L - 1;
  end

  /* Levels made required: rows under the "NULL" object at the level move
     to the target, merging with rows already there. */
  L = 1;
  while (L <= 3) do
  begin
    C = decode(L, 1, C1, 2, C2, C3);
    T = decode(L, 1, T1, 2, T2, T3);
    if (C = 3) then
    begin
      for select d.xDate, d.Obj1, d.Obj2, d.Obj3, d.CNG, d.xSum, d.Qty1, d.Qty2,
          iif(d.Obj3 <> 0, 3, iif(d.Obj2 <> 0, 2, 1)) - :L + 1
        from Detail d
        where d.ACCN = :iACCN and d.Obj1 <> 0 and iif(d.Obj3 <> 0, 3, iif(d.Obj2 <> 0, 2, 1)) >= :L
          and decode(iif(d.Obj3 <> 0, 3, iif(d.Obj2 <> 0, 2, 1)) - :L + 1, 1, d.Obj1, 2, d.Obj2, d.Obj3) = 1
        into :vDate, :vO1, :vO2, :vO3, :vCng, :vSum, :vQ1, :vQ2, :P do
      begin
        delete from Detail d where d.Obj1 = :vO1 and d.xDate = :vDate and d.ACCN = :iACCN
          and d.CNG = :vCng and d.Obj2 = :vO2 and d.Obj3 = :vO3;
        execute procedure KSN$RS_ADD_DETAIL :vDate, :iACCN, :vRID, iif(:P = 1, :T, :vO1),
          iif(:P = 2, :T, :vO2), iif(:P = 3, :T, :vO3), :vCng, :vSum, :vQ1, :vQ2;
      end
      for select t.xDate, t.Obj1, t.Obj2, t.Obj3, t.CNG, t.Debit, t.QD1, t.QD2, t.Credit, t.QC1, t.QC2,
          iif(t.Obj3 <> 0, 3, iif(t.Obj2 <> 0, 2, 1)) - :L + 1
        from TRO t
        where t.ACCN = :iACCN and t.Obj1 <> 0 and iif(t.Obj3 <> 0, 3, iif(t.Obj2 <> 0, 2, 1)) >= :L
          and decode(iif(t.Obj3 <> 0, 3, iif(t.Obj2 <> 0, 2, 1)) - :L + 1, 1, t.Obj1, 2, t.Obj2, t.Obj3) = 1
        into :vDate, :vO1, :vO2, :vO3, :vCng, :vSum, :vQ1, :vQ2, :vCredit, :vQC1, :vQC2, :P do
      begin
        delete from TRO t where t.Obj1 = :vO1 and t.xDate = :vDate and t.ACCN = :iACCN
          and t.CNG = :vCng and t.Obj2 = :vO2 and t.Obj3 = :vO3;
        execute procedure KSN$RS_ADD_TRO :vDate, :iACCN, iif(:P = 1, :T, :vO1),
          iif(:P = 2, :T, :vO2), iif(:P = 3, :T, :vO3), :vCng, :vSum, :vQ1, :vQ2, :vCredit, :vQC1, :vQC2;
      end
    end
    L = L + 1;
  end

  /* Added levels, outermost first: every row of the level above gets a
     copy one level deeper under the target, which takes its consignment. */
  L = 1;
  while (L <= 3) do
  begin
    C = decode(L, 1, C1, 2, C2, C3);
    T = decode(L, 1, T1, 2, T2, T3);
    if (C = 4) then
    begin
      insert into Detail (xDate, ACCN, RID, Obj1, CNG, Obj2, Obj3, xSum, Qty1, Qty2)
        select d.xDate, d.ACCN, d.RID, :T, d.CNG, d.Obj1, d.Obj2, sum(d.xSum), sum(d.Qty1), sum(d.Qty2)
        from Detail d
        where d.ACCN = :iACCN and iif(d.Obj3 <> 0, 3, iif(d.Obj2 <> 0, 2, iif(d.Obj1 <> 0, 1, 0))) = :L - 1
        group by d.xDate, d.ACCN, d.RID, d.CNG, d.Obj1, d.Obj2
        having sum(d.xSum) <> 0 or sum(d.Qty1) <> 0 or sum(d.Qty2) <> 0;
      insert into TRO (xDate, ACCN, Obj1, CNG, Obj2, Obj3, Debit, QD1, QD2, Credit, QC1, QC2)
        select t.xDate, t.ACCN, :T, t.CNG, t.Obj1, t.Obj2,
            sum(t.Debit), sum(t.QD1), sum(t.QD2), sum(t.Credit), sum(t.QC1), sum(t.QC2)
        from TRO t
        where t.ACCN = :iACCN and iif(t.Obj3 <> 0, 3, iif(t.Obj2 <> 0, 2, iif(t.Obj1 <> 0, 1, 0))) = :L - 1
        group by t.xDate, t.ACCN, t.CNG, t.Obj1, t.Obj2;
      /* The level above keeps no consignment: its consigned rows merge. */
      for select d.xDate, d.Obj1, d.Obj2, d.CNG, d.xSum, d.Qty1, d.Qty2 from Detail d
        where d.ACCN = :iACCN and d.CNG <> 0
          and iif(d.Obj3 <> 0, 3, iif(d.Obj2 <> 0, 2, iif(d.Obj1 <> 0, 1, 0))) = :L - 1
        into :vDate, :vO1, :vO2, :vCng, :vSum, :vQ1, :vQ2 do
      begin
        delete from Detail d where d.Obj1 = :vO1 and d.xDate = :vDate and d.ACCN = :iACCN
          and d.CNG = :vCng and d.Obj2 = :vO2 and d.Obj3 = 0;
        execute procedure KSN$RS_ADD_DETAIL :vDate, :iACCN, :vRID, :vO1, :vO2, 0, 0, :vSum, :vQ1, :vQ2;
      end
      for select t.xDate, t.Obj1, t.Obj2, t.CNG, t.Debit, t.QD1, t.QD2, t.Credit, t.QC1, t.QC2 from TRO t
        where t.ACCN = :iACCN and t.CNG <> 0
          and iif(t.Obj3 <> 0, 3, iif(t.Obj2 <> 0, 2, iif(t.Obj1 <> 0, 1, 0))) = :L - 1
        into :vDate, :vO1, :vO2, :vCng, :vSum, :vQ1, :vQ2, :vCredit, :vQC1, :vQC2 do
      begin
        delete from TRO t where t.Obj1 = :vO1 and t.xDate = :vDate and t.ACCN = :iACCN
          and t.CNG = :vCng and t.Obj2 = :vO2 and t.Obj3 = 0;
        execute procedure KSN$RS_ADD_TRO :vDate, :iACCN, :vO1, :vO2, 0, 0,
          :vSum, :vQ1, :vQ2, :vCredit, :vQC1, :vQC2;
      end
    end
    L = L + 1;
  end

  update KSN$REFLECTION r set r.LOCK_ACCN = 0 where r.ID = :vRID;
end^

set term ; ^
!commit;

grant select on ACCOUNT to procedure KSN$ACCOUNT_TOTALS;
grant select on DateRange to procedure KSN$ACCOUNT_TOTALS;
grant select, insert on Detail to procedure KSN$ACCOUNT_TOTALS;
grant select, insert, update, delete on Detail to procedure KSN$RS_ADD_DETAIL;
grant select, insert, update on TRO to procedure KSN$RS_ADD_TRO;
grant select on ACCOUNT to procedure KSN$RESTRUCTURE_ACCOUNT;
grant select, insert, update, delete on Detail to procedure KSN$RESTRUCTURE_ACCOUNT;
grant select, insert, update, delete on TRO to procedure KSN$RESTRUCTURE_ACCOUNT;
grant select, insert, delete on TRN to procedure KSN$RESTRUCTURE_ACCOUNT;
grant all on KSN$TRN_REBUILD to procedure KSN$RESTRUCTURE_ACCOUNT;
grant update on KSN$REFLECTION to procedure KSN$RESTRUCTURE_ACCOUNT;
grant usage on exception EX_MODI to procedure KSN$RESTRUCTURE_ACCOUNT;
grant execute on procedure KSN$RS_ADD_DETAIL to procedure KSN$RESTRUCTURE_ACCOUNT;
grant execute on procedure KSN$RS_ADD_TRO to procedure KSN$RESTRUCTURE_ACCOUNT;
/* Accounts are created and changed by administrators only. */
grant execute on procedure KSN$ACCOUNT_TOTALS to %%ADMIN%;
grant execute on procedure KSN$RESTRUCTURE_ACCOUNT to %%ADMIN%;
!commit;
!exit;
