/* Reading balances and turnovers. Paths come and go innermost first, as
   TRO and Detail store them. The snapshot date for a date is the latest
   snapshot date of the account's ledger that is not after it. */
set term ^ ;

create procedure GetTurnOver (ACCOUNT integer, fDate KSN$DM_DATE, tDate KSN$DM_DATE,
  OBJ1 integer, OBJ2 integer, OBJ3 integer, CNG integer)
returns (DR KSN$DM_AMOUNT, QD1 KSN$DM_QTY, QD2 KSN$DM_QTY,
  CR KSN$DM_AMOUNT, QC1 KSN$DM_QTY, QC2 KSN$DM_QTY)
as
begin
  OBJ1 = coalesce(OBJ1, 0);
  OBJ2 = coalesce(OBJ2, 0);
  OBJ3 = coalesce(OBJ3, 0);
  CNG = coalesce(CNG, 0);
  select coalesce(sum(t.Debit), 0), coalesce(sum(t.QD1), 0), coalesce(sum(t.QD2), 0),
      coalesce(sum(t.Credit), 0), coalesce(sum(t.QC1), 0), coalesce(sum(t.QC2), 0)
    from TRO t
    where t.Obj1 = :OBJ1 and t.xDate >= :fDate and t.xDate <= :tDate and t.ACCN = :ACCOUNT
      and t.CNG = :CNG and t.Obj2 = :OBJ2 and t.Obj3 = :OBJ3
    into :DR, :QD1, :QD2, :CR, :QC1, :QC2;
  suspend;
end^

/* Turns an outer-first path into the stored order; the path stops at its
   first empty level. */
create procedure KSN$TOSSOBJ (iObj1 integer, iObj2 integer, iObj3 integer)
returns (xLevel integer, xObj1 integer, xObj2 integer, xObj3 integer)
as
begin
  iObj1 = coalesce(iObj1, 0);
  iObj2 = coalesce(iObj2, 0);
  iObj3 = coalesce(iObj3, 0);
  xLevel = 0; xObj1 = 0; xObj2 = 0; xObj3 = 0;
  if (iObj1 = 0) then
    exit;
  if (iObj2 = 0) then
  begin
    xLevel = 1; xObj1 = iObj1;
  end
  else if (iObj3 = 0) then
  begin
    xLevel = 2; xObj1 = iObj2; xObj2 = iObj1;
  end
  else
  begin
    xLevel = 3; xObj1 = iObj3; xObj2 = iObj2; xObj3 = iObj1;
  end
end^

create procedure GetUsedObjects (Account integer, FirstDate KSN$DM_DATE, LastDate KSN$DM_DATE,
  Obj1 integer, Obj2 integer, Obj3 integer)
returns (Obj integer, Cng integer)
as
declare variable vRID integer;
declare variable vMax integer;
declare variable vSnap KSN$DM_DATE;
begin
  select a.RID, a.MaxLevel from ACCOUNT a where a.ID = :Account into :vRID, :vMax;
  Obj1 = iif(vMax > 0, coalesce(Obj1, 0), 0);
  Obj2 = iif(vMax > 1 and Obj1 <> 0, coalesce(Obj2, 0), 0);
  Obj3 = iif(vMax > 2 and Obj2 <> 0, coalesce(Obj3, 0), 0);
  vSnap = (select max(r.xDate) from DateRange r where r.RID = :vRID and r.xDate <= :FirstDate);

  if (Obj1 = 0) then
    for select t.Obj1, iif(:vMax = 1, t.CNG, 0) from TRO t
        where t.ACCN = :Account and t.xDate >= :vSnap and t.xDate <= :LastDate
          and t.Obj1 <> 0 and t.Obj2 = 0 and t.Obj3 = 0
      union
      select d.Obj1, iif(:vMax = 1, d.CNG, 0) from Detail d
        where d.ACCN = :Account and d.xDate = :vSnap
          and d.Obj1 <> 0 and d.Obj2 = 0 and d.Obj3 = 0
      into :Obj, :Cng do
      suspend;
  else if (Obj2 = 0) then
    for select t.Obj1, iif(:vMax = 2, t.CNG, 0) from TRO t
        where t.ACCN = :Account and t.xDate >= :vSnap and t.xDate <= :LastDate
          and t.Obj1 <> 0 and t.Obj2 = :Obj1 and t.Obj3 = 0
      union
      select d.Obj1, iif(:vMax = 2, d.CNG, 0) from Detail d
        where d.ACCN = :Account and d.xDate = :vSnap
          and d.Obj1 <> 0 and d.Obj2 = :Obj1 and d.Obj3 = 0
      into :Obj, :Cng do
      suspend;
  else if (Obj3 = 0) then
    for select t.Obj1, t.CNG from TRO t
        where t.ACCN = :Account and t.xDate >= :vSnap and t.xDate <= :LastDate
          and t.Obj1 <> 0 and t.Obj2 = :Obj1 and t.Obj3 = :Obj2
      union
      select d.Obj1, d.CNG from Detail d
        where d.ACCN = :Account and d.xDate = :vSnap
          and d.Obj1 <> 0 and d.Obj2 = :Obj1 and d.Obj3 = :Obj2
      into :Obj, :Cng do
      suspend;
  else
    for select t.Obj1, t.CNG from TRO t
        where t.ACCN = :Account and t.xDate >= :vSnap and t.xDate <= :LastDate
          and t.Obj1 = :Obj1 and t.Obj2 = :Obj2 and t.Obj3 = :Obj3
      union
      select d.Obj1, d.CNG from Detail d
        where d.ACCN = :Account and d.xDate = :vSnap
          and d.Obj1 = :Obj1 and d.Obj2 = :Obj2 and d.Obj3 = :Obj3
      into :Obj, :Cng do
      suspend;
end^

create procedure GetUsedAccounts (RID integer, OBJ integer, FirstDate KSN$DM_DATE,
  LastDate KSN$DM_DATE)
returns (ACCN integer, Obj2 integer, Obj3 integer, Cng integer)
as
declare variable vSnap KSN$DM_DATE;
begin
  vSnap = (select max(r.xDate) from DateRange r where r.RID = :RID and r.xDate <= :FirstDate);
  for select t.ACCN, t.Obj2, t.Obj3, t.CNG from TRO t
      where t.Obj1 = :OBJ and t.xDate >= :vSnap and t.xDate <= :LastDate
    union
    select d.ACCN, d.Obj2, d.Obj3, d.CNG from Detail d
      where d.Obj1 = :OBJ and d.xDate = :vSnap
    into :ACCN, :Obj2, :Obj3, :Cng do
    suspend;
end^

create procedure GetDetailAmount (ACCOUNT integer, xDate KSN$DM_DATE, Obj1 integer,
  Obj2 integer, Obj3 integer, Cng integer)
returns (xSum KSN$DM_AMOUNT, Qty1 KSN$DM_QTY, Qty2 KSN$DM_QTY)
as
declare variable vRID integer;
declare variable vMax integer;
declare variable vSnap KSN$DM_DATE;
declare variable vDR KSN$DM_AMOUNT;
declare variable vQD1 KSN$DM_QTY;
declare variable vQD2 KSN$DM_QTY;
declare variable vCR KSN$DM_AMOUNT;
declare variable vQC1 KSN$DM_QTY;
declare variable vQC2 KSN$DM_QTY;
begin
  select a.RID, a.MaxLevel from ACCOUNT a where a.ID = :ACCOUNT into :vRID, :vMax;
  Obj1 = iif(vMax > 0, coalesce(Obj1, 0), 0);
  Obj2 = iif(vMax > 1 and Obj1 <> 0, coalesce(Obj2, 0), 0);
  Obj3 = iif(vMax > 2 and Obj2 <> 0, coalesce(Obj3, 0), 0);
  Cng = coalesce(Cng, 0);
  vSnap = (select max(r.xDate) from DateRange r where r.RID = :vRID and r.xDate <= :xDate);

  xSum = 0; Qty1 = 0; Qty2 = 0;
  select d.xSum, d.Qty1, d.Qty2 from Detail d
    where d.Obj1 = :Obj1 and d.xDate = :vSnap and d.ACCN = :ACCOUNT and d.CNG = :Cng
      and d.Obj2 = :Obj2 and d.Obj3 = :Obj3
    into :xSum, :Qty1, :Qty2;
  if (xDate > vSnap) then
  begin
    execute procedure GetTurnOver :ACCOUNT, :vSnap, :xDate - 1, :Obj1, :Obj2, :Obj3, :Cng
      returning_values :vDR, :vQD1, :vQD2, :vCR, :vQC1, :vQC2;
    xSum = xSum + vDR - vCR;
    Qty1 = Qty1 + vQD1 - vQC1;
    Qty2 = Qty2 + vQD2 - vQC2;
  end
  suspend;
end^

create procedure GetAccountDetails (Account integer, FirstDate KSN$DM_DATE,
  LastDate KSN$DM_DATE, OBJ1 integer, OBJ2 integer, OBJ3 integer)
returns (Obj integer, Cng integer, xSum KSN$DM_AMOUNT, Qty1 KSN$DM_QTY, Qty2 KSN$DM_QTY,
  Debit KSN$DM_AMOUNT, QD1 KSN$DM_QTY, QD2 KSN$DM_QTY,
  Credit KSN$DM_AMOUNT, QC1 KSN$DM_QTY, QC2 KSN$DM_QTY)
as
declare variable vMax integer;
declare variable p1 integer;
declare variable p2 integer;
declare variable p3 integer;
begin
  select a.MaxLevel from ACCOUNT a where a.ID = :Account into :vMax;
  OBJ1 = iif(vMax > 0, coalesce(OBJ1, 0), 0);
  OBJ2 = iif(vMax > 1 and OBJ1 <> 0, coalesce(OBJ2, 0), 0);
  OBJ3 = iif(vMax > 2 and OBJ2 <> 0, coalesce(OBJ3, 0), 0);

  for select u.Obj, u.Cng from GetUsedObjects(:Account, :FirstDate, :LastDate, :OBJ1, :OBJ2, :OBJ3) u
    into :Obj, :Cng do
  begin
    /* The row's path: its object in front of the given path; a full path
       given is the row's path itself. */
    if (OBJ3 <> 0) then
    begin
      p1 = OBJ1; p2 = OBJ2; p3 = OBJ3;
    end
    else
    begin
      p1 = Obj; p2 = OBJ1; p3 = OBJ2;
    end

    execute procedure GetDetailAmount :Account, :FirstDate, :p1, :p2, :p3, :Cng
      returning_values :xSum, :Qty1, :Qty2;
    execute procedure GetTurnOver :Account, :FirstDate, :LastDate, :p1, :p2, :p3, :Cng
      returning_values :Debit, :QD1, :QD2, :Credit, :QC1, :QC2;
    if (xSum <> 0 or Qty1 <> 0 or Qty2 <> 0 or Debit <> 0 or QD1 <> 0 or QD2 <> 0
        or Credit <> 0 or QC1 <> 0 or QC2 <> 0) then
      suspend;
  end
end^

set term ; ^
!commit;

grant execute on procedure GetTurnOver to %%ROLE%;
grant execute on procedure KSN$TOSSOBJ to %%ROLE%;
grant execute on procedure GetUsedObjects to %%ROLE%;
grant execute on procedure GetUsedAccounts to %%ROLE%;
grant execute on procedure GetDetailAmount to %%ROLE%;
grant execute on procedure GetAccountDetails to %%ROLE%;
!commit;
