/* Triggers of the registry tree, filter items, variables, users, languages
   and replication. */
set term ^ ;

create trigger KSN$$REGTREE$BI for KSN$REGTREE active before insert position 0 as
begin
  new.UpName = upper(new.Name);
end^

create trigger KSN$$REGTREE$BU for KSN$REGTREE active before update position 0 as
begin
  new.UpName = upper(new.Name);
end^

/* Sub-keys are left alone. */
create trigger KSN$$REGTREE$BD for KSN$REGTREE active before delete position 0 as
begin
  delete from KSN$VAR where OwnerID = old.ID;
end^

create trigger KSN$$FILTER_ITEM$BI for KSN$FILTER_ITEM active before insert position 0 as
begin
  if (new.ID is null) then
    new.ID = gen_id(KSN$GEN_SYSTEM, 1);
  new.UpSourceName = upper(new.SourceName);
end^

create trigger KSN$$FILTER_ITEM$BU for KSN$FILTER_ITEM active before update position 0 as
begin
  new.UpSourceName = upper(new.SourceName);
end^

create trigger KSN$$FILTER_ITEM$BD for KSN$FILTER_ITEM active before delete position 0 as
begin
  delete from KSN$VAR where OwnerID = old.FilterID and UpVarName = old.UpSourceName;
  delete from KSN$TRANSLATE_SYS where ID = old.ID;
end^

create trigger KSN$$VL_FILTER_ITEM$AI for KSN$VL_FILTER_ITEM active after insert position 0 as
declare variable NewID integer;
begin
  NewID = new.ID;
  if (NewID is null) then
    NewID = gen_id(KSN$GEN_SYSTEM, 1);
  insert into KSN$FILTER_ITEM (ID, FilterID, VarPosition, SourceName, FLAGS, VarType, xOperator,
      FieldName, TableAlias, GID)
    values (:NewID, new.FilterID, new.VarPosition, new.SourceName, new.FLAGS, new.VarType, new.xOperator,
      new.FieldName, new.TableAlias, new.GID);
  update KSN$TRANSLATE_SYS set Title = new.Title, TABLE_NAME = 'KSN$FILTER_ITEM'
    where ID = :NewID and LANGID = new.LangID;
  if (row_count = 0) then
    insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, Title)
      values ('KSN$FILTER_ITEM', :NewID, new.LangID, new.Title);
end^

create trigger KSN$$VL_FILTER_ITEM$AU for KSN$VL_FILTER_ITEM active after update position 0 as
begin
  update KSN$FILTER_ITEM set FilterID = new.FilterID, VarPosition = new.VarPosition,
    SourceName = new.SourceName, FLAGS = new.FLAGS, VarType = new.VarType, xOperator = new.xOperator,
    FieldName = new.FieldName, TableAlias = new.TableAlias, GID = new.GID
    where ID = old.ID;
  update KSN$TRANSLATE_SYS set Title = new.Title, TABLE_NAME = 'KSN$FILTER_ITEM'
    where ID = old.ID and LANGID = new.LangID;
  if (row_count = 0) then
    insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, Title)
      values ('KSN$FILTER_ITEM', old.ID, new.LangID, new.Title);
end^

create trigger KSN$$VL_FILTER_ITEM$AD for KSN$VL_FILTER_ITEM active after delete position 0 as
begin
  delete from KSN$FILTER_ITEM where ID = old.ID;
end^

create trigger KSN$$VAR$BI for KSN$VAR active before insert position 0 as
begin
  new.UpVarName = upper(new.VarName);
end^

create trigger KSN$$VAR$BU for KSN$VAR active before update position 0 as
begin
  new.UpVarName = upper(new.VarName);
end^

/* A new user gets a home folder under 'USER_HOME' (an existing one with his
   name as title is reused) and the common start menu. */
create trigger KSN$$User$BI for KSN$User active before insert position 0 as
declare variable HomeRoot integer;
declare variable Home integer;
begin
  new.Name = upper(new.Name);
  if (new.User_Home is null or new.User_Home = 0) then
  begin
    select n.ObjID from KSN$ObjName n join KSN$ObjNameGroup g on g.ID = n.GroupID
      where g.GID = 0 and g.Name = 'SYS' and n.Name = 'USER_HOME' into :HomeRoot;
    if (HomeRoot is not null) then
    begin
      select first 1 o.ID from KSN$OBJ o join KSN$TRANSLATE t on t.OBJID = o.ID and t.LANGID = 0
        where o.GID = :HomeRoot and t.Title = new.Name into :Home;
      if (Home is null) then
      begin
        Home = gen_id(gen_obj, 1);
        insert into KSN$OBJ (ID, FG, LinkTo, GID) values (:Home, 1, 0, :HomeRoot);
        insert into KSN$TRANSLATE (OBJID, LANGID, Title) select :Home, ID, new.Name from KSN$LANGUAGE;
      end
      new.User_Home = Home;
    end
  end
  if (new.User_Menu is null or new.User_Menu = 0) then
    select n.ObjID from KSN$ObjName n join KSN$ObjNameGroup g on g.ID = n.GroupID
      where g.GID = 0 and g.Name = 'SYS' and n.Name = 'START_MENU' into new.User_Menu;
end^

create trigger KSN$KSN$USER$BI for KSN$USER active before insert position 10 as
/* Generated trigger: do not change it by hand. */
declare variable Generated smallint = 0;
begin
  if (new.ID is null or new.ID = 0) then
  begin
    new.ID = gen_id(gen_obj, 1);
    Generated = 1;
  end
  if (Generated = 1 or not exists (select ID from KSN$OBJ where ID = new.ID and GID = new.GID)) then
  begin
    insert into KSN$OBJ (ID, FG, LinkTo, GID) values (new.ID, 0, 0, new.GID);
    execute procedure KSN$UPDATE_TRANSLATE new.ID, 0, new.Name;
  end
end^

create trigger KSN$KSN$USER$BU for KSN$USER active before update position 10 as
/* Generated trigger: do not change it by hand. */
begin
  delete from KSN$TRN where ObjID = new.ID and IsAuto in (1, 3);
  execute procedure KSN$UndoTRN new.ID;
  update KSN$OBJ set GID = new.GID where ID = new.ID;
  insert into KSN$objFlag (ID, SYS_FLAG, USER_FLAG) values (new.ID, 6, 0);
end^

create trigger KSN$KSN$USER$AU for KSN$USER active after update position 10 as
/* Generated trigger: do not change it by hand. */
begin
  delete from KSN$objFlag where ID = new.ID;
end^

create trigger KSN$$User$AI for KSN$User active after insert position 0 as
begin
  if (new.User_Home is not null) then
    insert into KSN$TRANSLATE (OBJID, LANGID, Title)
      select new.User_Home, l.ID, new.Name from KSN$LANGUAGE l
        where not exists (select OBJID from KSN$TRANSLATE t where t.OBJID = new.User_Home and t.LANGID = l.ID);
end^

create trigger KSN$$User$BU for KSN$User active before update position 0 as
begin
  new.Name = upper(new.Name);
  if (new.Name <> old.Name) then
    update KSN$TRANSLATE set Title = new.Name where OBJID = new.User_Home and Title = old.Name;
end^

create trigger KSN$KSN$LANGUAGE$BI for KSN$LANGUAGE active before insert position 10 as
/* Generated trigger: do not change it by hand. */
declare variable Generated smallint = 0;
begin
  if (new.ID is null or new.ID = 0) then
  begin
    new.ID = gen_id(gen_obj, 1);
    Generated = 1;
  end
  if (Generated = 1 or not exists (select ID from KSN$OBJ where ID = new.ID and GID = new.GID)) then
    insert into KSN$OBJ (ID, FG, LinkTo, GID) values (new.ID, 0, 0, new.GID);
end^

create trigger KSN$KSN$LANGUAGE$BU for KSN$LANGUAGE active before update position 10 as
/* Generated trigger: do not change it by hand. */
begin
  delete from KSN$TRN where ObjID = new.ID and IsAuto in (1, 3);
  execute procedure KSN$UndoTRN new.ID;
  update KSN$OBJ set GID = new.GID where ID = new.ID;
  insert into KSN$objFlag (ID, SYS_FLAG, USER_FLAG) values (new.ID, 6, 0);
end^

create trigger KSN$KSN$LANGUAGE$AU for KSN$LANGUAGE active after update position 10 as
/* Generated trigger: do not change it by hand. */
begin
  delete from KSN$objFlag where ID = new.ID;
end^

create trigger KSN$$VL_LANGUAGE$AI for vl_language active after insert position 0 as
declare variable NewID integer;
begin
  NewID = new.ID;
  if (NewID is null or NewID = 0) then
    NewID = gen_id(gen_obj, 1);
  insert into KSN$LANGUAGE (ID, GID, IB_CP_NAME, WIN_CP_NAME)
    values (:NewID, new.GID, new.IB_CP_NAME, new.WIN_CP_NAME);
  if (coalesce(new.LANG_CODE, '') <> '') then
    execute procedure KSN$UPDATE_OBJNAME :NewID, new.LANG_CODE,
      %%select ID from KSN$ObjNameGroup where GID = 0 and Name = 'LANGUAGE'%;
  execute procedure KSN$UPDATE_TRANSLATE :NewID, new.LANGID, new.TITLE;
end^

create trigger KSN$$VL_LANGUAGE$AU for vl_language active after update position 0 as
begin
  if (coalesce(new.LANG_CODE, '') <> coalesce(old.LANG_CODE, '')) then
    execute procedure KSN$UPDATE_OBJNAME old.ID, new.LANG_CODE,
      %%select ID from KSN$ObjNameGroup where GID = 0 and Name = 'LANGUAGE'%;
  execute procedure KSN$UPDATE_TRANSLATE old.ID, new.LANGID, new.TITLE;
  update KSN$LANGUAGE set GID = new.GID, IB_CP_NAME = new.IB_CP_NAME, WIN_CP_NAME = new.WIN_CP_NAME
    where ID = old.ID;
end^

create trigger KSN$$VL_LANGUAGE$AD for vl_language active after delete position 0 as
begin
  delete from KSN$LANGUAGE where ID = old.ID;
end^

create trigger KSN$KSN$RPL_DATABASE$BI for KSN$RPL_DATABASE active before insert position 0 as
/* Generated trigger: do not change it by hand. */
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = gen_id(gen_obj, 1);
  insert into KSN$OBJ (ID, FG, LinkTo, GID) values (new.ID, 0, 0, new.GID);
  execute procedure KSN$ApplyTRN new.ID;
end^

create trigger KSN$KSN$RPL_DATABASE$BU for KSN$RPL_DATABASE active before update position 10 as
/* Generated trigger: do not change it by hand. */
begin
  delete from KSN$TRN where ObjID = new.ID and IsAuto in (1, 3);
  execute procedure KSN$UndoTRN new.ID;
  update KSN$OBJ set GID = new.GID where ID = new.ID;
  insert into KSN$objFlag (ID, SYS_FLAG, USER_FLAG) values (new.ID, 6, 0);
end^

create trigger KSN$KSN$RPL_DATABASE$AU for KSN$RPL_DATABASE active after update position 10 as
/* Generated trigger: do not change it by hand. */
begin
  delete from KSN$objFlag where ID = new.ID;
end^

create trigger KSN$$RPL_GENERATOR$BI for KSN$RPL_GENERATOR active before insert position 0 as
begin
  new.Name = upper(new.Name);
end^

create trigger KSN$$RPL_GENERATOR$BU for KSN$RPL_GENERATOR active before update position 0 as
begin
  new.Name = upper(new.Name);
end^

set term ; ^
!commit;
