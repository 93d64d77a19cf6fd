/* Objects and metadata rows with their titles per language. */
create view vl_obj (ID, FG, LINKTO, REALID, GID, DETAILGEN, XDATE, NUMBER, TITLE, OBJ_NAME, LANGID, NameSpace) as
select o.ID, o.FG, o.LinkTo, o.RealID, o.GID, o.DetailGen, o.xDate, o.Number, t.Title, n.Name, l.ID, g.NameSpace
from KSN$OBJ o
  join KSN$GROUP g on g.ID = o.GID
  cross join KSN$LANGUAGE l
  left join KSN$TRANSLATE t on t.OBJID = o.ID and t.LANGID = l.ID
  left join KSN$ObjName n on n.ObjID = o.ID and n.GroupID = g.NameSpace;

/* Documents show their base title in every language unless their folder asks otherwise. */
create view v_obj (ID, FG, LINKTO, REALID, GID, XDATE, NUMBER, TITLE, LANGID) as
select o.ID, o.FG, o.LinkTo, o.RealID, o.GID, o.xDate, o.Number,
  case when o.FG = 1 or BIT_AND(g.Flags, 512) <> 0 then t.Title else b.Title end,
  l.ID
from KSN$OBJ o
  cross join KSN$LANGUAGE l
  left join KSN$GROUP g on g.ID = o.GID
  left join KSN$TRANSLATE t on t.OBJID = o.ID and t.LANGID = l.ID
  left join KSN$TRANSLATE b on b.OBJID = o.ID and b.LANGID = 0;

create view obj (ID, FG, LINKTO, REALID, GID, DETAILGEN, XDATE, NUMBER, TITLE, USNAME, USDATE) as
select o.ID, o.FG, o.LinkTo, o.RealID, o.GID, o.DetailGen, o.xDate, o.Number, t.Title, o.UsName, o.UsDate
from KSN$OBJ o
  left join KSN$TRANSLATE t on t.OBJID = o.ID and t.LANGID = 0;

create view KSN$VL_FIELDS (ID, TITLE, TableName, FieldName, FLAGS, FieldMode, GID, Number, FieldLen,
  FieldDec, xType, Notes, Name_Space, LangID) as
select f.ID, t.Title, f.TableName, f.FieldName, f.FLAGS, f.FieldMode, f.GID, f.Number, f.FieldLen,
  f.FieldDec, f.xType, f.Notes, f.Name_Space, l.ID
from KSN$FIELDS f
  cross join KSN$LANGUAGE l
  left join KSN$TRANSLATE_SYS t on t.ID = f.ID and t.LANGID = l.ID;

create view KSN$VL_TABLEVIEW_CLASS (ID, TITLE, ViewID, STYLEID, ItemPos, ClassMode, Name, Flags, FilterID,
  xClass, ClassGUID, LangID) as
select c.ID, t.Title, c.ViewID, c.STYLEID, c.ItemPos, c.ClassMode, c.Name, c.Flags, c.FilterID,
  t.Extra1, c.ClassGUID, l.ID
from KSN$TableView_Class c
  cross join KSN$LANGUAGE l
  left join KSN$TRANSLATE_SYS t on t.ID = c.ID and t.LANGID = l.ID;

create view KSN$NAME (ID, NAME, NAMEGROUP) as
select n.ObjID, n.Name, g.Name
from KSN$ObjName n
  join KSN$ObjNameGroup g on g.ID = n.GroupID
where g.GID = 0;

create view KSN$VL_LinkType (ID, GID, TITLE, CASCADE_LINK, ADDITION_TAG, AUTO_TERM, LangID) as
select k.ID, k.GID, t.Title, k.CASCADE_LINK, k.ADDITION_TAG, k.AUTO_TERM, l.ID
from KSN$LinkType k
  cross join KSN$LANGUAGE l
  left join KSN$TRANSLATE t on t.OBJID = k.ID and t.LANGID = l.ID;
!commit;

grant all on vl_obj to %%ROLE%;
grant all on obj to %%ROLE%;
grant all on KSN$VL_FIELDS to %%ROLE%;
grant all on KSN$VL_TABLEVIEW_CLASS to %%ROLE%;
grant all on KSN$NAME to %%ROLE%;
grant all on KSN$VL_LinkType to %%ROLE%;
grant select on v_obj to %%ROLE%;
!commit;
