/* Ledger triggers: snapshot dates, staged and posted entries, ledgers,
   accounts, consignments, and the writable currency and ledger views.
   Dialect 1 keeps a time of day in DATE, so there the ledger's dates are
   cut to the day. */
set term ^ ;

create trigger KSN$$DateRange$BI for DateRange active before insert position 0
as
begin
  %%D1new.xDate = cast(cast(new.xDate as char(11)) as date);%
  new.UsName = current_user;
  new.UsDate = 'now';
  new.NextDate = (select min(r.xDate) from DateRange r
    where r.RID = new.RID and r.xDate > new.xDate);
end^

/* A new snapshot date takes its rows from the previous date plus the
   turnovers in between, or, when it is the earliest, from the next date
   minus the turnovers in between. */
create trigger KSN$$DateRange$AI for DateRange active after insert position 0
as
declare variable vPrev KSN$DM_DATE;
declare variable vFrom KSN$DM_DATE;
declare variable vTo KSN$DM_DATE;
declare variable vSign smallint;
declare variable vACCN integer;
declare variable vObj1 integer;
declare variable vObj2 integer;
declare variable vObj3 integer;
declare variable vCng integer;
declare variable vSum KSN$DM_AMOUNT;
declare variable vQty1 KSN$DM_QTY;
declare variable vQty2 KSN$DM_QTY;
begin
  vPrev = (select max(r.xDate) from DateRange r where r.RID = new.RID and r.xDate < new.xDate);
  if (vPrev is null and new.NextDate is null) then
  begin
    insert into Detail (xDate, ACCN, RID, Obj1, CNG, Obj2, Obj3, xSum, Qty1, Qty2)
      select new.xDate, a.ID, a.RID, 0, 0, 0, 0, 0, 0, 0 from ACCOUNT a where a.RID = new.RID;
    exit;
  end

  if (vPrev is null) then
  begin
    vFrom = new.xDate;
    vTo = new.NextDate;
    vSign = -1;
  end
  else
  begin
    update DateRange r set r.NextDate = new.xDate where r.RID = new.RID and r.xDate = :vPrev;
    vFrom = vPrev;
    vTo = new.xDate;
    vSign = 1;
  end

  insert into Detail (xDate, ACCN, RID, Obj1, CNG, Obj2, Obj3, xSum, Qty1, Qty2)
    select new.xDate, d.ACCN, d.RID, d.Obj1, d.CNG, d.Obj2, d.Obj3, d.xSum, d.Qty1, d.Qty2
    from Detail d
    where d.RID = new.RID and d.xDate = iif(:vSign = 1, :vPrev, new.NextDate);

  for select t.ACCN, t.Obj1, t.Obj2, t.Obj3, t.CNG,
      sum(t.Debit - t.Credit), sum(t.QD1 - t.QC1), sum(t.QD2 - t.QC2)
    from TRO t
      join ACCOUNT a on a.ID = t.ACCN
    where a.RID = new.RID and t.xDate >= :vFrom and t.xDate < :vTo
    group by t.ACCN, t.Obj1, t.Obj2, t.Obj3, t.CNG
    into :vACCN, :vObj1, :vObj2, :vObj3, :vCng, :vSum, :vQty1, :vQty2 do
  begin
    if (not (vSum = 0 and vQty1 = 0 and vQty2 = 0)) then
      execute procedure KSN$UPDATE_DETAIL new.xDate, :vACCN, :vSign * :vSum, :vSign * :vQty1,
        :vSign * :vQty2, :vObj1, :vObj2, :vObj3, :vCng, new.RID;
  end
end^

/* A snapshot date cannot move. */
create trigger KSN$$DateRange$BU for DateRange active before update position 0
as
begin
  new.xDate = old.xDate;
end^

create trigger KSN$$DateRange$BD for DateRange active before delete position 0
as
begin
  delete from Detail d where d.RID = old.RID and d.xDate = old.xDate;
  update DateRange r
    set r.NextDate = (select min(n.xDate) from DateRange n where n.RID = old.RID and n.xDate > old.xDate)
    where r.RID = old.RID
      and r.xDate = (select max(p.xDate) from DateRange p where p.RID = old.RID and p.xDate < old.xDate);
end^

create trigger KSN$$KSN$TRN$BI for KSN$TRN active before insert position 0
as
begin
  %%D1new.xDate = cast(cast(new.xDate as char(11)) as date);%
  execute procedure KSN$CheckBalance new.DR, new.OD1, new.OD2, new.OD3, new.CD, new.QD1, new.QD2
    returning_values new.RID, new.OD1, new.OD2, new.OD3, new.CD, new.QD1, new.QD2;
  execute procedure KSN$CheckBalance new.CR, new.OC1, new.OC2, new.OC3, new.CC, new.QC1, new.QC2
    returning_values new.RID, new.OC1, new.OC2, new.OC3, new.CC, new.QC1, new.QC2;
  new.IsAuto = bin_and(new.IsAuto, 3);
end^

/* Bit 4 of IsAuto marks an entry merged from staging, which is normalised
   already. The dialect 1 trigger at position 5 cuts the date and rounds the
   sum before these apply the entry. While KSN$ApplyTRNX merges a document
   (KSN$TRN_MERGE names it) the procedure applies that document's entries
   itself. */
create trigger KSN$$TRN$BI for TRN active before insert position 10
as
declare variable vLock smallint;
declare variable vLevel smallint;
begin
  vLock = null;
  if (not exists (select 1 from KSN$TRN_MERGE m where m.ObjID = new.ObjID)) then
    select r.LOCK_ACCN from KSN$REFLECTION r where r.ID = new.RID into :vLock;
  if (vLock = 0) then
  begin
    if (bin_and(new.IsAuto, 4) = 0) then
    begin
      execute procedure KSN$CheckBalance new.DR, new.OD1, new.OD2, new.OD3, new.CD, new.QD1, new.QD2
        returning_values new.RID, new.OD1, new.OD2, new.OD3, new.CD, new.QD1, new.QD2;
      execute procedure KSN$CheckBalance new.CR, new.OC1, new.OC2, new.OC3, new.CC, new.QC1, new.QC2
        returning_values new.RID, new.OC1, new.OC2, new.OC3, new.CC, new.QC1, new.QC2;
    end
    vLevel = coalesce(new.trn_level, 0);
    execute procedure KSN$ApplyBalance 1, :vLevel, new.xDate, new.DR, new.RID,
      new.OD1, new.OD2, new.OD3, new.CD, new.QD1, new.QD2, new.xSum;
    execute procedure KSN$ApplyBalance -1, :vLevel, new.xDate, new.CR, new.RID,
      new.OC1, new.OC2, new.OC3, new.CC, new.QC1, new.QC2, new.xSum;
  end
  new.IsAuto = bin_and(new.IsAuto, 3);
end^

/* The new row is applied first, then the old one reversed. */
create trigger KSN$$TRN$BU for TRN active before update position 10
as
declare variable vLock smallint;
declare variable vLevel smallint;
declare variable vMerging smallint;
begin
  vLock = null;
  vMerging = iif(exists (select 1 from KSN$TRN_MERGE m where m.ObjID = new.ObjID), 1, 0);
  if (vMerging = 0) then
    select r.LOCK_ACCN from KSN$REFLECTION r where r.ID = new.RID into :vLock;
  if (vLock = 0) then
  begin
    if (bin_and(new.IsAuto, 4) = 0) then
    begin
      execute procedure KSN$CheckBalance new.DR, new.OD1, new.OD2, new.OD3, new.CD, new.QD1, new.QD2
        returning_values new.RID, new.OD1, new.OD2, new.OD3, new.CD, new.QD1, new.QD2;
      execute procedure KSN$CheckBalance new.CR, new.OC1, new.OC2, new.OC3, new.CC, new.QC1, new.QC2
        returning_values new.RID, new.OC1, new.OC2, new.OC3, new.CC, new.QC1, new.QC2;
    end
    vLevel = coalesce(new.trn_level, 0);
    execute procedure KSN$ApplyBalance 1, :vLevel, new.xDate, new.DR, new.RID,
      new.OD1, new.OD2, new.OD3, new.CD, new.QD1, new.QD2, new.xSum;
    execute procedure KSN$ApplyBalance -1, :vLevel, new.xDate, new.CR, new.RID,
      new.OC1, new.OC2, new.OC3, new.CC, new.QC1, new.QC2, new.xSum;
  end
  vLock = null;
  if (vMerging = 0) then
    select r.LOCK_ACCN from KSN$REFLECTION r where r.ID = old.RID into :vLock;
  if (vLock = 0) then
  begin
    vLevel = coalesce(old.trn_level, 0);
    execute procedure KSN$ApplyBalance 1, :vLevel, old.xDate, old.DR, old.RID,
      old.OD1, old.OD2, old.OD3, old.CD, -old.QD1, -old.QD2, -old.xSum;
    execute procedure KSN$ApplyBalance -1, :vLevel, old.xDate, old.CR, old.RID,
      old.OC1, old.OC2, old.OC3, old.CC, -old.QC1, -old.QC2, -old.xSum;
  end
  new.IsAuto = bin_and(new.IsAuto, 3);
end^

create trigger KSN$$TRN$AD for TRN active after delete position 0
as
declare variable vLock smallint;
declare variable vLevel smallint;
begin
  vLock = null;
  if (not exists (select 1 from KSN$TRN_MERGE m where m.ObjID = old.ObjID)) then
    select r.LOCK_ACCN from KSN$REFLECTION r where r.ID = old.RID into :vLock;
  if (vLock = 0) then
  begin
    vLevel = coalesce(old.trn_level, 0);
    execute procedure KSN$ApplyBalance 1, :vLevel, old.xDate, old.DR, old.RID,
      old.OD1, old.OD2, old.OD3, old.CD, -old.QD1, -old.QD2, -old.xSum;
    execute procedure KSN$ApplyBalance -1, :vLevel, old.xDate, old.CR, old.RID,
      old.OC1, old.OC2, old.OC3, old.CC, -old.QC1, -old.QC2, -old.xSum;
  end
end^

%%D1create trigger KSN$$TRN$BI5 for TRN active before insert position 5
as
begin
  new.xSum = round(new.xSum, 2);
  new.xDate = cast(cast(new.xDate as char(11)) as date);
end%^

%%D1create trigger KSN$$TRN$BU5 for TRN active before update position 5
as
begin
  new.xSum = round(new.xSum, 2);
  new.xDate = cast(cast(new.xDate as char(11)) as date);
end%^

%%D1create trigger KSN$$TRO$BI for TRO active before insert position 0
as
begin
  new.xDate = cast(cast(new.xDate as char(11)) as date);
end%^

%%D1create trigger KSN$$TRO$BU for TRO active before update position 0
as
begin
  new.xDate = cast(cast(new.xDate as char(11)) as date);
end%^

%%D1create trigger KSN$$DETAIL$BI for Detail active before insert position 0
as
begin
  new.xDate = cast(cast(new.xDate as char(11)) as date);
end%^

%%D1create trigger KSN$$DETAIL$BU for Detail active before update position 0
as
begin
  new.xDate = cast(cast(new.xDate as char(11)) as date);
end%^

create trigger KSN$$REFLECTION$AI for KSN$REFLECTION active after insert position 0
as
begin
  insert into DateRange (xDate, RID) values ('01-JAN-1900', new.ID);
end^

create trigger KSN$$Account$BI for Account active before insert position 0
as
declare variable vID integer;
declare variable vGID integer;
begin
  /* An account is a folder object. Its parent may be a shortcut folder,
     which the object trigger replaces by the real folder. */
  vGID = null;
  if (coalesce(new.ID, 0) <> 0) then
    select o.GID from KSN$OBJ o where o.ID = new.ID into :vGID;
  if (vGID is null) then
  begin
    insert into KSN$OBJ (ID, FG, GID) values (new.ID, 1, new.GID)
      returning ID, GID into :vID, :vGID;
    new.ID = vID;
  end
  new.GID = vGID;
end^

create trigger KSN$$Account$AU for Account active after update position 0
as
begin
  update KSN$OBJ o set o.GID = new.GID where o.ID = new.ID and o.GID <> new.GID;
end^

create trigger KSN$$Account$BD for Account active before delete position 0
as
begin
  delete from Detail d
    where d.ACCN = old.ID and d.Obj1 = 0 and d.Obj2 = 0 and d.Obj3 = 0 and d.CNG = 0;
end^

create trigger KSN$$Account$AD for Account active after delete position 0
as
begin
  delete from KSN$OBJ o where o.ID = old.ID;
end^

create trigger KSN$$CNG_TYPE$BI for KSN$CNG_TYPE active before insert position 0
as
begin
  if (coalesce(new.ID, 0) = 0) then
    new.ID = gen_id(KSN$GEN_SYSTEM, 1);
  new.Name = upper(new.Name);
end^

create trigger KSN$$CNG$BI for CNG active before insert position 0
as
begin
  if (coalesce(new.ID, 0) = 0) then
    new.ID = gen_id(KSN$gen_CNG, 1);
end^

create trigger KSN$$VL_CURRENCY$AI for vl_currency active after insert position 0
as
declare variable vID integer;
begin
  vID = new.ID;
  if (coalesce(vID, 0) = 0) then
    vID = gen_id(gen_obj, 1);
  insert into KSN$CURRENCY (ID, GID) values (:vID, new.GID);
  if (coalesce(new.CURRENCY_NAME, '') <> '') then
    execute procedure KSN$UPDATE_OBJNAME :vID, new.CURRENCY_NAME, new.GID;
  execute procedure KSN$UPDATE_TRANSLATE :vID, new.LANGID, new.TITLE;
end^

create trigger KSN$$VL_CURRENCY$AU for vl_currency active after update position 0
as
begin
  if (coalesce(new.CURRENCY_NAME, '') <> coalesce(old.CURRENCY_NAME, '')) then
    execute procedure KSN$UPDATE_OBJNAME new.ID, new.CURRENCY_NAME, new.GID;
  execute procedure KSN$UPDATE_TRANSLATE new.ID, new.LANGID, new.TITLE;
  update KSN$CURRENCY c set c.GID = new.GID where c.ID = old.ID;
end^

create trigger KSN$$VL_CURRENCY$AD for vl_currency active after delete position 0
as
begin
  delete from KSN$CURRENCY c where c.ID = old.ID;
end^

create trigger KSN$$VL_REFLECTION$AI for vl_reflection active after insert position 0
as
declare variable vID integer;
begin
  vID = new.ID;
  if (coalesce(vID, 0) = 0) then
    vID = gen_id(gen_obj, 1);
  insert into KSN$REFLECTION (ID, GID, Currency) values (:vID, new.GID, new.CURRENCY);
  if (coalesce(new.NAME, '') <> '') then
    execute procedure KSN$UPDATE_OBJNAME :vID, new.NAME, new.GID;
  execute procedure KSN$UPDATE_TRANSLATE :vID, new.LANGID, new.TITLE;
end^

create trigger KSN$$VL_REFLECTION$AU for vl_reflection active after update position 0
as
begin
  if (coalesce(new.NAME, '') <> coalesce(old.NAME, '')) then
    execute procedure KSN$UPDATE_OBJNAME new.ID, new.NAME, new.GID;
  execute procedure KSN$UPDATE_TRANSLATE new.ID, new.LANGID, new.TITLE;
  update KSN$REFLECTION r set r.GID = new.GID, r.Currency = new.CURRENCY where r.ID = old.ID;
end^

create trigger KSN$$VL_REFLECTION$AD for vl_reflection active after delete position 0
as
begin
  delete from KSN$REFLECTION r where r.ID = old.ID;
end^

set term ; ^
!commit;

grant all on Detail to trigger KSN$$DateRange$AI;
grant all on Detail to trigger KSN$$DateRange$BD;
grant delete on Detail to trigger KSN$$Account$BD;
grant execute on procedure KSN$CheckBalance to trigger KSN$$KSN$TRN$BI;
grant execute on procedure KSN$CheckBalance to trigger KSN$$TRN$BI;
grant execute on procedure KSN$CheckBalance to trigger KSN$$TRN$BU;
grant execute on procedure KSN$ApplyBalance to trigger KSN$$TRN$BI;
grant execute on procedure KSN$ApplyBalance to trigger KSN$$TRN$BU;
grant execute on procedure KSN$ApplyBalance to trigger KSN$$TRN$AD;
grant select on KSN$TRN_MERGE to trigger KSN$$TRN$BI;
grant select on KSN$TRN_MERGE to trigger KSN$$TRN$BU;
grant select on KSN$TRN_MERGE to trigger KSN$$TRN$AD;
/* Creating a ledger adds its first snapshot date, and a snapshot date
   writes its neighbour and its balances: users hold no write access to
   these tables, the triggers do. */
grant insert on DateRange to trigger KSN$$REFLECTION$AI;
grant update on DateRange to trigger KSN$$DateRange$AI;
grant execute on procedure KSN$UPDATE_DETAIL to trigger KSN$$DateRange$AI;
grant update on DateRange to trigger KSN$$DateRange$BD;
!commit;
