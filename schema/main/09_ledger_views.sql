/* Ledger views: staged entries summed per entry key, currencies and ledgers
   with their titles per language, and currency rates. */
create view KSN$SumTRN (ObjID, xDate, RID, IsAuto, DR, OD1, OD2, OD3, CD, QD1, QD2,
  CR, OC1, OC2, OC3, CC, QC1, QC2, xSum) as
select ObjID, xDate, RID, IsAuto, DR, OD1, OD2, OD3, CD, sum(QD1), sum(QD2),
  CR, OC1, OC2, OC3, CC, sum(QC1), sum(QC2), sum(xSum)
from KSN$TRN
group by ObjID, xDate, RID, IsAuto, DR, OD1, OD2, OD3, CD, CR, OC1, OC2, OC3, CC;

create view vl_currency (ID, GID, CURRENCY_NAME, TITLE, LANGID) as
select c.ID, c.GID, n.Name, t.Title, l.ID
from KSN$CURRENCY c
  cross join KSN$LANGUAGE l
  left join KSN$TRANSLATE t on t.OBJID = c.ID and t.LANGID = l.ID
  left join KSN$ObjName n on n.ObjID = c.ID and n.GroupID = c.GID;

/* Main rows of time-bounded links read as currency rates, a single-table
   view, so the server writes it directly. */
create view vt_currencyrate (ID, Rate_Type, FROM_CURRENCY, TO_CURRENCY, RATE, FROM_DATE,
  TO_DATE, LIMIT_OBJ) as
select ID, LINK_TYPE, FROM_OBJ, VECTOR_OBJ, AMOUNT, FROM_DATE, TO_DATE, TO_OBJ
from KSN$ASSIGNMENT
where CASCADE_ID = 0;

create view vl_reflection (ID, GID, TITLE, CURRENCY, NAME, LANGID) as
select r.ID, r.GID, t.Title, r.Currency, n.Name, l.ID
from KSN$REFLECTION r
  cross join KSN$LANGUAGE l
  left join KSN$TRANSLATE t on t.OBJID = r.ID and t.LANGID = l.ID
  left join KSN$ObjName n on n.ObjID = r.ID and n.GroupID = r.GID;

!commit;

grant select on KSN$SumTRN to %%ROLE%;
grant all on vl_currency to %%ROLE%;
grant all on vt_currencyrate to %%ROLE%;
grant all on vl_reflection to %%ROLE%;
!commit;
