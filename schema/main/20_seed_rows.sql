/* The registered tables, the masters and views of replicated databases,
   users and languages, the seeded users and the language folder. */
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$DATABASE', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$GROUP', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$OBJ', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$TABLE', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$IMAGE', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$TABLEMASTER', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$TABLESTYLE', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$FIELDS', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$OBJNOTE', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$OBJDELETED', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$OBJNAMEGROUP', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$OBJNAME', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$TABLETREE', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$TABLELIST', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$FILTER', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$TABLEVIEW', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$TABLEVIEW_CLASS', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$TABLELINK', 1);
/* The ledger tables. */
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$CNG_TYPE', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('CNG', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('ACCOUNT', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('DATERANGE', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('DETAIL', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('TRO', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('TRN', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$TRN', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$TABLERULE', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$OBJFLAG', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE, FIELD_ID, FIELD_GID) values ('KSN$LANGUAGE', 1, 'ID', 'GID');
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$TRANSLATE', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$TRANSLATE_SYS', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$SRT', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$FILTER_ITEM', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$REGTREE', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$VAR', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$RPL_OBJ', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$SUMTRN', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$RPS', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$RPS_PROJ', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$RPS_OBJ', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$RPS_ITEM', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('KSN$RPS_FUNC', 1);
insert into KSN$TABLE (TableName, HIDE_TABLE, SOURCE_TABLE) values ('VL_OBJ', 1, 'KSN$OBJ');
insert into KSN$TABLE (TableName, HIDE_TABLE, SOURCE_TABLE) values ('V_OBJ', 1, 'KSN$OBJ');
insert into KSN$TABLE (TableName, HIDE_TABLE, SOURCE_TABLE) values ('OBJ', 1, 'KSN$OBJ');
insert into KSN$TABLE (TableName, HIDE_TABLE, SOURCE_TABLE) values ('KSN$VL_FIELDS', 1, 'KSN$FIELDS');
insert into KSN$TABLE (TableName, HIDE_TABLE, SOURCE_TABLE) values ('KSN$VL_TABLEVIEW_CLASS', 1, 'KSN$TABLEVIEW_CLASS');
insert into KSN$TABLE (TableName, HIDE_TABLE, SOURCE_TABLE) values ('KSN$NAME', 1, 'KSN$OBJNAME');
insert into KSN$TABLE (TableName, HIDE_TABLE, SOURCE_TABLE) values ('KSN$VL_FILTER_ITEM', 1, 'KSN$FILTER_ITEM');
/* The language view is browsed as objects of its folder, one row per
   language in the display language of the LANGID column. */
insert into KSN$TABLE (TableName, HIDE_TABLE, SOURCE_TABLE, FIELD_ID, FIELD_GID, FIELD_LANGID)
  values ('VL_LANGUAGE', 0, 'KSN$LANGUAGE', 'ID', 'GID', 'LANGID');

/* Replicated databases and users are shown through root views of their own. */
insert into KSN$TABLE (TableName, HIDE_TABLE, FIELD_ID, FIELD_GID) values ('KSN$RPL_DATABASE', 0, 'ID', 'GID');
insert into KSN$TABLE (TableName, HIDE_TABLE, FIELD_ID, FIELD_GID, TRIGGER_POS, DEF_GROUP)
  select 'KSN$USER', 0, 'ID', 'GID', 10, n.ObjID from KSN$ObjName n join KSN$ObjNameGroup g on g.ID = n.GroupID
    where g.GID = 0 and g.Name = 'SYS' and n.Name = 'USER';

/* Languages: the folder's title takes the id the folder has just been given. */
insert into KSN$OBJ (ID, FG, LinkTo, GID)
  select 0, 1, 0, n.ObjID from KSN$ObjName n join KSN$ObjNameGroup g on g.ID = n.GroupID
    where g.GID = 0 and g.Name = 'SYS' and n.Name = 'REFERENCE_DATA';
insert into KSN$TRANSLATE (OBJID, LANGID, Title) values (%%select max(ID) from KSN$OBJ%, 0, 'Language');
insert into KSN$ObjName (ObjID, Name, GroupID)
  select %%select max(ID) from KSN$OBJ%, 'LANGUAGE', ID from KSN$ObjNameGroup where GID = 0 and Name = 'SYS';

set term ^ ;
execute block as
  /* A master on its table, a root view of it with a fixed GUID, and the
     system folder that shows the view. */
  declare procedure ShowRootView (Master varchar(31), Title varchar(100), MasterTable varchar(31),
    ViewTable varchar(31), ViewGUID varchar(40), FolderName varchar(31))
  as
  declare variable ViewID integer;
  begin
    insert into KSN$TableMaster (NAME, Title, TableName) values (:Master, :Title, :MasterTable);
    ViewID = gen_id(KSN$GEN_SYSTEM, 1);
    insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, TableName, ViewGUID)
      values (:ViewID, 0, :Master, :ViewTable, :ViewGUID);
    update KSN$GROUP set ViewID = :ViewID
      where ID = (select n.ObjID from KSN$ObjName n join KSN$ObjNameGroup g on g.ID = n.GroupID
        where g.GID = 0 and g.Name = 'SYS' and n.Name = :FolderName);
  end
begin
  execute procedure ShowRootView 'LINKDATABASE', null, 'KSN$RPL_DATABASE', 'KSN$RPL_DATABASE',
    '{FE4CA944-B14E-11D5-A87F-BAFA5866E2B0}', 'LINKDATABASE';
  execute procedure ShowRootView 'USER', 'System Users', 'KSN$USER', 'KSN$USER',
    '{43E99544-929D-11D5-A87F-C958BF76817B}', 'USER';
  execute procedure ShowRootView 'LANGUAGE', 'Language', 'KSN$LANGUAGE', 'VL_LANGUAGE',
    '{BED7FBC7-8B83-11D5-A87F-444553540000}', 'LANGUAGE';
end^
set term ; ^

/* The installing user and GUEST. */
insert into KSN$USER (ID, GID, Name)
  select 0, n.ObjID, USER from KSN$ObjName n join KSN$ObjNameGroup g on g.ID = n.GroupID
    where g.GID = 0 and g.Name = 'SYS' and n.Name = 'USER';
insert into KSN$USER (ID, GID, Name)
  select 0, n.ObjID, 'GUEST' from KSN$ObjName n join KSN$ObjNameGroup g on g.ID = n.GroupID
    where g.GID = 0 and g.Name = 'SYS' and n.Name = 'USER' and upper(USER) <> 'GUEST';

/* Column titles of the system tables that folders show; a column holding an
   object names the folder its values come from, so it shows their titles. */
insert into KSN$VL_FIELDS (TableName, FieldName, FieldMode, Number, Title, LangID)
  values ('KSN$USER', 'NAME', 'F', 1, 'Name', 0);
insert into KSN$VL_FIELDS (TableName, FieldName, FieldMode, Number, Title, LangID, GID)
  values ('KSN$USER', 'USER_MENU', 'F', 2, 'Menu', 0,
  (select n.ObjID from KSN$ObjName n join KSN$ObjNameGroup g on g.ID = n.GroupID
    where g.GID = 0 and g.Name = 'SYS' and n.Name = 'SYSTEM_DATA'));
insert into KSN$VL_FIELDS (TableName, FieldName, FieldMode, Number, Title, LangID)
  values ('KSN$USER', 'USER_ROOT', 'F', 3, 'Root folder', 0);
insert into KSN$VL_FIELDS (TableName, FieldName, FieldMode, Number, Title, LangID, GID)
  values ('KSN$USER', 'USER_HOME', 'F', 4, 'Home folder', 0,
  (select n.ObjID from KSN$ObjName n join KSN$ObjNameGroup g on g.ID = n.GroupID
    where g.GID = 0 and g.Name = 'SYS' and n.Name = 'USER_HOME'));
insert into KSN$VL_FIELDS (TableName, FieldName, FieldMode, Number, Title, LangID, GID)
  values ('KSN$USER', 'USER_LANG', 'F', 5, 'Language', 0,
  (select n.ObjID from KSN$ObjName n join KSN$ObjNameGroup g on g.ID = n.GroupID
    where g.GID = 0 and g.Name = 'SYS' and n.Name = 'LANGUAGE'));
insert into KSN$VL_FIELDS (TableName, FieldName, FieldMode, Number, Title, LangID)
  values ('KSN$USER', 'KSN$RPS', 'F', 6, 'Repository', 0);
insert into KSN$VL_FIELDS (TableName, FieldName, FieldMode, Number, Title, LangID)
  values ('VL_LANGUAGE', 'LANG_CODE', 'F', 1, 'Code', 0);
insert into KSN$VL_FIELDS (TableName, FieldName, FieldMode, Number, Title, LangID)
  values ('VL_LANGUAGE', 'TITLE', 'F', 2, 'Title', 0);
insert into KSN$VL_FIELDS (TableName, FieldName, FieldMode, Number, Title, LangID)
  values ('VL_LANGUAGE', 'IB_CP_NAME', 'F', 3, 'Character set', 0);
insert into KSN$VL_FIELDS (TableName, FieldName, FieldMode, Number, Title, LangID)
  values ('VL_LANGUAGE', 'WIN_CP_NAME', 'F', 4, 'Code page', 0);
insert into KSN$VL_FIELDS (TableName, FieldName, FieldMode, Number, Title, LangID)
  values ('KSN$RPL_DATABASE', 'TITLE', 'F', 1, 'Title', 0);
insert into KSN$VL_FIELDS (TableName, FieldName, FieldMode, Number, Title, LangID)
  values ('KSN$RPL_DATABASE', 'DBGUID', 'F', 2, 'Database GUID', 0);

update KSN$OBJ set UsDate = '1900-01-01';
!commit;
