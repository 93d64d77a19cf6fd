/*
 * Holds the former bodies of KSN$ApplyBalance and KSN$ApplyTRNX as SQL text, for
 * PostingReferenceTest to run with alter procedure on its reference database after the schema is
 * in place. KSN$ApplyTRNX nets a document's staged entries against its TRN rows and inserts,
 * updates or deletes TRN rows. KSN$ApplyBalance adds one side of an entry to the TRO turnover rows
 * of its date and to the Detail rows of every later DateRange date. Both work only through shared
 * tables, so the order of postings matters only through what those tables hold.
 */
#pragma once

// The posting procedures as they were before the merge kept turnovers and
// snapshots itself: every entry applied by the row triggers, one snapshot
// date at a time. Installed over a second database, they are the reference
// the current procedures must match row for row.

namespace orv::schema::test {

// Nulls become 0. A positive iSIGN books the entry as debit, any other value as credit. A link or
// group object on any level aborts with EX_MODI; for a link, the link message comes first.
// BalanceLevel limits the levels written: below 1 the account row, below 2 level 1, below 3 level
// 2, below 4 level 3. With BalanceLevel 2, for example, only the level-3 and level-2 rows change.
// Detail receives debit minus credit, so a credit of 500 adds -500 at each later snapshot.
inline const char* const kReferenceApplyBalance = R"SQL(
alter procedure KSN$ApplyBalance (iSIGN smallint, BalanceLevel smallint, iDate KSN$DM_DATE,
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
end)SQL";

// For each row KSN$SumTRN yields for the document, all-zero rows are skipped. A TRN row with the
// same date, IsAuto, accounts, objects and consignments is then looked up; RID is not part of the
// key. With no match, the row is inserted. When the sums reach 0 in every column, the match is
// deleted, e.g. xSum 500 plus staged -500 with zero quantities. Otherwise it is updated to the new
// totals. The staging rows are removed afterwards, and one row of counts is returned.
inline const char* const kReferenceApplyTRNX = R"SQL(
alter procedure KSN$ApplyTRNX (iObjID integer)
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
end)SQL";

} // namespace orv::schema::test
