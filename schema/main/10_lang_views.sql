/* Languages with their codes, and filter items, with titles per language. */
create view vl_language (ID, GID, LANG_CODE, TITLE, IB_CP_NAME, WIN_CP_NAME, LANGID) as
select g.ID, g.GID, n.Name, t.Title, g.IB_CP_NAME, g.WIN_CP_NAME, l.ID
from KSN$LANGUAGE g
  cross join KSN$LANGUAGE l
  left join KSN$ObjName n on n.ObjID = g.ID
    and n.GroupID = %%select ID from KSN$ObjNameGroup where GID = 0 and Name = 'LANGUAGE'%
  left join KSN$TRANSLATE t on t.OBJID = g.ID and t.LANGID = l.ID;

create view KSN$VL_FILTER_ITEM (ID, Title, FilterID, VarPosition, SourceName, FLAGS, VarType, xOperator,
  FieldName, TableAlias, GID, LangID) as
select i.ID, t.Title, i.FilterID, i.VarPosition, i.SourceName, i.FLAGS, i.VarType, i.xOperator,
  i.FieldName, i.TableAlias, i.GID, l.ID
from KSN$FILTER_ITEM i
  cross join KSN$LANGUAGE l
  left join KSN$TRANSLATE_SYS t on t.ID = i.ID and t.LANGID = l.ID;
!commit;

grant all on vl_language to %%ROLE%;
grant all on KSN$VL_FILTER_ITEM to %%ROLE%;
!commit;
