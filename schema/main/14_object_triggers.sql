/* Triggers of objects, folders, names, the table configuration and the
   writable views over them. */
set term ^ ;

create trigger KSN$$NOBJ$BI for KSN$OBJ active before insert position 0 as
declare variable RealParent integer;
begin
  /* An object put into a shortcut folder lands in the real folder. */
  select RealID from KSN$OBJ where ID = new.GID into :RealParent;
  if (RealParent is not null) then
    new.GID = RealParent;
  if (new.ID is null or new.ID = 0) then
    new.ID = gen_id(gen_obj, 1);
end^

create trigger KSN$$NOBJ$AI for KSN$OBJ active after insert position 0 as
begin
  if (new.FG = 1) then
  begin
    if (coalesce(new.LinkTo, 0) <> 0 or new.GID = 0 or exists (select g.ID from KSN$GROUP g
        join KSN$TABLEVIEW v on v.ViewID = g.ViewID where g.ID = new.GID and v.MasterName = 'PLUG')) then
      insert into KSN$GROUP (ID) values (new.ID);
    else
      insert into KSN$GROUP (ID, ViewID, CalcText, ObjText, ImageID, GROUP_MASTER)
        select new.ID, ViewID, CalcText, ObjText, ImageID, GROUP_MASTER from KSN$GROUP where ID = new.GID;
  end
end^

create trigger KSN$$NOBJ$BU for KSN$OBJ active before update position 0 as
declare variable OldSpace integer;
declare variable NewSpace integer;
begin
  if (new.UsDate is not distinct from old.UsDate and new.UsName is not distinct from old.UsName) then
  begin
    new.UsName = USER;
    new.UsDate = current_timestamp;
  end
  if (new.GID <> old.GID) then
  begin
    select NameSpace from KSN$GROUP where ID = old.GID into :OldSpace;
    select NameSpace from KSN$GROUP where ID = new.GID into :NewSpace;
    if (OldSpace is distinct from NewSpace) then
      update KSN$ObjName set GroupID = :NewSpace where ObjID = new.ID and GroupID = :OldSpace;
    if (new.FG = 1) then
    begin
      update KSN$GROUP set ChildCount = coalesce(ChildCount, 0) - 1 where ID = old.GID;
      update KSN$GROUP set ChildCount = coalesce(ChildCount, 0) + 1 where ID = new.GID;
    end
  end
end^

create trigger KSN$$NOBJ$BD for KSN$OBJ active before delete position 0 as
begin
  delete from TRN where ObjID = old.ID;
  delete from KSN$OBJ where LinkTo = old.ID and ID <> old.ID;
  if (old.FG = 1 and old.ID <> old.GID) then
    update KSN$GROUP set ChildCount = coalesce(ChildCount, 0) - 1 where ID = old.GID;
end^

create trigger KSN$$NOBJ$AD for KSN$OBJ active after delete position 0 as
begin
  insert into KSN$ObjDeleted (ID, FG, GID, xDate, Title)
    select old.ID, old.FG, old.GID, old.xDate, Title from KSN$TRANSLATE
      where OBJID = old.ID and LANGID = 0;
  delete from KSN$RPS_ITEM where ObjStyle = 'O' and ObjID = old.ID;
  delete from KSN$ObjFlag where ID = old.ID;
end^

create trigger KSN$$GROUP$BI for KSN$GROUP active before insert position 0 as
begin
  new.ChildCount = 0;
  update KSN$GROUP set ChildCount = coalesce(ChildCount, 0) + 1
    where ID = (select GID from KSN$OBJ where ID = new.ID) and ID <> new.ID;
  new.VarSpace = gen_id(KSN$GEN_SYSTEM, 1);
  if (new.NameSpace is null) then
    new.NameSpace = new.ID;
  insert into KSN$ObjNameGroup (ID, Name, GID) values (new.ID, '', new.ID);
end^

create trigger KSN$$GROUP$AI for KSN$GROUP active after insert position 0 as
declare variable ParentSpace integer;
declare variable EffView integer;
begin
  select g.VarSpace from KSN$OBJ o join KSN$GROUP g on g.ID = o.GID
    where o.ID = new.ID and o.GID <> o.ID into :ParentSpace;
  if (ParentSpace is not null) then
    insert into KSN$VAR (OwnerID, KeyID, xType, VarName, UpVarName, Number, xData, ObjID)
      select new.VarSpace, KeyID, xType, VarName, UpVarName, Number, xData, ObjID
        from KSN$VAR where OwnerID = :ParentSpace;
  EffView = new.ViewID;
  if (EffView is null) then
    select g.ViewID from KSN$OBJ o join KSN$GROUP g on g.ID = o.LinkTo
      where o.ID = new.ID and coalesce(o.LinkTo, 0) <> 0 into :EffView;
  if (EffView is not null) then
    insert into KSN$TableLink (RootViewID, ViewID, ViewClassID, ObjGroupID, Flags)
      select RootViewID, ViewID, ViewClassID, new.ID, Flags from KSN$TableLink
        where RootViewID = :EffView and ObjGroupID = 0;
end^

create trigger KSN$$GROUP$BU for KSN$GROUP active before update position 0 as
begin
  if (new.NameSpace is null) then
    new.NameSpace = new.ID;
end^

/* A folder follows its view: when the effective view changes, the folder and
   every shortcut to it without a view of its own get the new view's tree. */
create trigger KSN$$GROUP$AU for KSN$GROUP active after update position 0 as
declare variable OldView integer;
declare variable NewView integer;
declare variable Folder integer;
begin
  OldView = old.ViewID;
  NewView = new.ViewID;
  if (OldView is null) then
    select g.ViewID from KSN$OBJ o join KSN$GROUP g on g.ID = o.LinkTo
      where o.ID = new.ID and coalesce(o.LinkTo, 0) <> 0 into :OldView;
  if (NewView is null) then
    select g.ViewID from KSN$OBJ o join KSN$GROUP g on g.ID = o.LinkTo
      where o.ID = new.ID and coalesce(o.LinkTo, 0) <> 0 into :NewView;
  if (OldView is distinct from NewView) then
  begin
    if (OldView is not null) then
      delete from KSN$TableLink where ObjGroupID = new.ID or ObjGroupID in
        (select o.ID from KSN$OBJ o join KSN$GROUP g on g.ID = o.ID
          where o.LinkTo = new.ID and o.ID <> new.ID and g.ViewID is null);
    if (NewView is not null) then
      for select new.ID from RDB$DATABASE
          union
          select o.ID from KSN$OBJ o join KSN$GROUP g on g.ID = o.ID
            where o.LinkTo = new.ID and o.ID <> new.ID and g.ViewID is null
          into :Folder do
        insert into KSN$TableLink (RootViewID, ViewID, ViewClassID, ObjGroupID, Flags)
          select RootViewID, ViewID, ViewClassID, :Folder, Flags from KSN$TableLink
            where RootViewID = :NewView and ObjGroupID = 0;
  end
end^

create trigger KSN$$GROUP$BD for KSN$GROUP active before delete position 0 as
begin
  if (bin_and(coalesce(old.Flags, 0), 2) <> 0) then
    exception KSN$EX_READONLY;
end^

create trigger KSN$$GROUP$AD for KSN$GROUP active after delete position 0 as
begin
  delete from KSN$VAR where OwnerID = old.VarSpace;
  delete from KSN$TableLink where ObjGroupID = old.ID;
  delete from KSN$ObjNameGroup where GID = old.ID and GID <> 0;
end^

create trigger KSN$$IMAGE$BI for KSN$IMAGE active before insert position 0 as
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = gen_id(KSN$GEN_SYSTEM, 1);
end^

create trigger KSN$$ObjNameGroup$BI for KSN$ObjNameGroup active before insert position 0 as
begin
  if (new.GID is null) then
    new.GID = 0;
  if (new.GID <> 0) then
  begin
    new.Name = '';
    new.ID = new.GID;
  end
  else
    new.Name = upper(new.Name);
  if (new.ID is null or new.ID = 0) then
    new.ID = gen_id(gen_obj, 1);
end^

create trigger KSN$$ObjName$BI for KSN$ObjName active before insert position 0 as
begin
  new.Name = upper(new.Name);
end^

create trigger KSN$$ObjName$BU for KSN$ObjName active before update position 0 as
begin
  new.Name = upper(new.Name);
  new.UsName = USER;
  new.UsDate = current_timestamp;
end^

/* A name given, changed or cleared is a change of its object: the stamp is
   what the data exchange's version rule compares. A name moved to another
   name group with its object's folder is no change of the name. */
create trigger KSN$$ObjName$AIUD for KSN$ObjName active after insert or update or delete position 0 as
begin
  if (inserting) then
    update KSN$OBJ set GID = GID where ID = new.ObjID;
  else if (deleting) then
    update KSN$OBJ set GID = GID where ID = old.ObjID;
  else if (new.Name is distinct from old.Name or new.ObjID is distinct from old.ObjID) then
  begin
    update KSN$OBJ set GID = GID where ID = new.ObjID;
    if (new.ObjID is distinct from old.ObjID) then
      update KSN$OBJ set GID = GID where ID = old.ObjID;
  end
end^

create trigger KSN$$VL_OBJ$AI for vl_obj active after insert position 0 as
declare variable NewID integer;
declare variable Space integer;
begin
  NewID = new.ID;
  if (NewID is null or NewID = 0) then
    NewID = gen_id(gen_obj, 1);
  insert into KSN$OBJ (ID, FG, LINKTO, GID, DETAILGEN, XDATE, NUMBER)
    values (:NewID, coalesce(new.FG, 0), new.LINKTO, new.GID, new.DETAILGEN, new.XDATE, new.NUMBER);
  if (coalesce(new.OBJ_NAME, '') <> '') then
  begin
    Space = new.NameSpace;
    if (Space is null) then
      select g.NameSpace from KSN$OBJ o join KSN$GROUP g on g.ID = o.GID where o.ID = :NewID into :Space;
    execute procedure KSN$UPDATE_OBJNAME :NewID, new.OBJ_NAME, :Space;
  end
  execute procedure KSN$UPDATE_TRANSLATE :NewID, new.LANGID, new.TITLE;
end^

create trigger KSN$$VL_OBJ$AU for vl_obj active after update position 0 as
begin
  if (coalesce(new.OBJ_NAME, '') <> coalesce(old.OBJ_NAME, '')) then
    execute procedure KSN$UPDATE_OBJNAME old.ID, new.OBJ_NAME, new.NameSpace;
  execute procedure KSN$UPDATE_TRANSLATE old.ID, new.LANGID, new.TITLE;
  update KSN$OBJ set FG = coalesce(new.FG, 0), LINKTO = new.LINKTO, GID = new.GID, DETAILGEN = new.DETAILGEN,
    XDATE = new.XDATE, NUMBER = new.NUMBER where ID = old.ID;
end^

create trigger KSN$$VL_OBJ$AD for vl_obj active after delete position 0 as
begin
  delete from KSN$OBJ where ID = old.ID;
end^

create trigger KSN$$VOBJ$AI for obj active after insert position 0 as
declare variable NewID integer;
begin
  NewID = new.ID;
  if (NewID is null or NewID = 0) then
    NewID = gen_id(gen_obj, 1);
  insert into KSN$OBJ (ID, FG, LINKTO, GID, DETAILGEN, XDATE, NUMBER, USNAME, USDATE)
    values (:NewID, coalesce(new.FG, 0), new.LINKTO, new.GID, new.DETAILGEN, new.XDATE, new.NUMBER,
      coalesce(new.USNAME, USER), coalesce(new.USDATE, current_timestamp));
  execute procedure KSN$UPDATE_TRANSLATE :NewID, 0, new.TITLE;
end^

create trigger KSN$$VOBJ$AU for obj active after update position 0 as
begin
  execute procedure KSN$UPDATE_TRANSLATE old.ID, 0, new.TITLE;
  update KSN$OBJ set FG = coalesce(new.FG, 0), LINKTO = new.LINKTO, GID = new.GID, DETAILGEN = new.DETAILGEN,
    XDATE = new.XDATE, NUMBER = new.NUMBER, USNAME = new.USNAME, USDATE = new.USDATE where ID = old.ID;
end^

create trigger KSN$$VOBJ$AD for obj active after delete position 0 as
begin
  delete from KSN$OBJ where ID = old.ID;
end^

/* Table configuration: masters list their tables and, through the detail
   tree, all detail tables below them. */
create trigger KSN$$TableMaster$BI for KSN$TableMaster active before insert position 0 as
begin
  new.Name = upper(new.Name);
  new.TableName = upper(new.TableName);
end^

create trigger KSN$$TableMaster$BU for KSN$TableMaster active before update position 0 as
begin
  new.Name = upper(new.Name);
  new.TableName = upper(new.TableName);
end^

create trigger KSN$$TableMaster$AI for KSN$TableMaster active after insert position 0 as
begin
  if (new.TableName <> '') then
    insert into KSN$TableList (TableName, MasterName) values (new.TableName, new.Name);
end^

create trigger KSN$$TableMaster$AU for KSN$TableMaster active after update position 0 as
begin
  if (old.TableName <> '') then
    delete from KSN$TableList where MasterName = old.Name and TableName = old.TableName;
  if (new.TableName <> '' and not exists (select TableName from KSN$TableList
      where MasterName = new.Name and TableName = new.TableName)) then
    insert into KSN$TableList (TableName, MasterName) values (new.TableName, new.Name);
end^

create trigger KSN$$TableTree$BI for KSN$TableTree active before insert position 0 as
begin
  new.TableName = upper(new.TableName);
  new.ParentName = upper(new.ParentName);
  new.FIELD_REFOBJ = upper(new.FIELD_REFOBJ);
end^

create trigger KSN$$TableTree$BU for KSN$TableTree active before update position 0 as
begin
  new.TableName = upper(new.TableName);
  new.ParentName = upper(new.ParentName);
  new.FIELD_REFOBJ = upper(new.FIELD_REFOBJ);
end^

create trigger KSN$$TableTree$AI for KSN$TableTree active after insert position 0 as
begin
  insert into KSN$TableList (TableName, MasterName)
    select new.TableName, l.MasterName from KSN$TableList l
      where l.TableName = new.ParentName and not exists (select TableName from KSN$TableList x
        where x.TableName = new.TableName and x.MasterName = l.MasterName);
end^

create trigger KSN$$TableTree$AD for KSN$TableTree active after delete position 0 as
begin
  delete from KSN$TableList where TableName = old.TableName and MasterName in
    (select MasterName from KSN$TableList where TableName = old.ParentName);
end^

/* The existence test stops a cycle in the detail tree from recursing forever. */
create trigger KSN$$TableList$AI for KSN$TableList active after insert position 0 as
begin
  insert into KSN$TableList (TableName, MasterName)
    select t.TableName, new.MasterName from KSN$TableTree t
      where t.ParentName = new.TableName and not exists (select TableName from KSN$TableList x
        where x.TableName = t.TableName and x.MasterName = new.MasterName);
end^

create trigger KSN$$TableList$AD for KSN$TableList active after delete position 0 as
begin
  delete from KSN$TableList where MasterName = old.MasterName and TableName in
    (select TableName from KSN$TableTree where ParentName = old.TableName);
end^

create trigger KSN$$FIELDS$BI for KSN$FIELDS active before insert position 0 as
begin
  if (new.ID is null) then
    new.ID = gen_id(KSN$GEN_SYSTEM, 1);
end^

create trigger KSN$$FIELDS$AD for KSN$FIELDS active after delete position 0 as
begin
  delete from KSN$TRANSLATE_SYS where ID = old.ID;
end^

create trigger KSN$$VL_FIELDS$AI for KSN$VL_FIELDS active after insert position 0 as
declare variable NewID integer;
begin
  NewID = new.ID;
  if (NewID is null) then
    NewID = gen_id(KSN$GEN_SYSTEM, 1);
  insert into KSN$FIELDS (ID, TableName, FieldName, FLAGS, FieldMode, GID, Number, FieldLen, FieldDec,
      xType, Notes, Name_Space)
    values (:NewID, new.TableName, new.FieldName, new.FLAGS, new.FieldMode, new.GID, new.Number,
      new.FieldLen, new.FieldDec, new.xType, new.Notes, new.Name_Space);
  update KSN$TRANSLATE_SYS set Title = new.TITLE, TABLE_NAME = 'KSN$VL_FIELDS'
    where ID = :NewID and LANGID = new.LangID;
  if (row_count = 0) then
    insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, Title)
      values ('KSN$VL_FIELDS', :NewID, new.LangID, new.TITLE);
end^

create trigger KSN$$VL_FIELDS$AU for KSN$VL_FIELDS active after update position 0 as
begin
  update KSN$FIELDS set TableName = new.TableName, FieldName = new.FieldName, FLAGS = new.FLAGS,
    FieldMode = new.FieldMode, GID = new.GID, Number = new.Number, FieldLen = new.FieldLen,
    FieldDec = new.FieldDec, xType = new.xType, Notes = new.Notes, Name_Space = new.Name_Space,
    ID = new.ID
    where ID = old.ID;
  update KSN$TRANSLATE_SYS set Title = new.TITLE, TABLE_NAME = 'KSN$FIELDS'
    where ID = new.ID and LANGID = new.LangID;
  if (row_count = 0) then
    insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, Title)
      values ('KSN$FIELDS', new.ID, new.LangID, new.TITLE);
end^

create trigger KSN$$VL_FIELDS$AD for KSN$VL_FIELDS active after delete position 0 as
begin
  delete from KSN$FIELDS where ID = old.ID;
end^

create trigger KSN$$FILTER$AD for KSN$FILTER active after delete position 0 as
begin
  delete from KSN$TRANSLATE_SYS where ID = old.ID;
end^

create trigger KSN$$TableView$BI for KSN$TableView active before insert position 0 as
begin
  if (new.ViewID is null or new.ViewID = 0) then
    new.ViewID = gen_id(KSN$GEN_SYSTEM, 1);
end^

create trigger KSN$$TableView$AI for KSN$TableView active after insert position 0 as
begin
  if (new.ParentView = 0) then
  begin
    insert into KSN$TableLink (RootViewID, ViewID, ViewClassID, ObjGroupID, Flags)
      values (new.ViewID, new.ViewID, 0, 0, 0);
    if (new.LinkToView <> 0) then
      insert into KSN$TableLink (RootViewID, ViewID, ViewClassID, ObjGroupID, Flags)
        select new.ViewID, ViewID, ViewClassID, ObjGroupID, Flags from KSN$TableLink
          where RootViewID = new.LinkToView;
  end
  else
    insert into KSN$TableLink (RootViewID, ViewID, ViewClassID, ObjGroupID, Flags)
      select RootViewID, new.ViewID, 0, ObjGroupID, Flags from KSN$TableLink
        where ViewID = new.ParentView and ViewClassID = 0;
end^

create trigger KSN$$TableView$AD for KSN$TableView active after delete position 0 as
begin
  delete from KSN$TableView where ParentView = old.ViewID or LinkToView = old.ViewID;
  delete from KSN$TRANSLATE_SYS where ID = old.ViewID;
  delete from KSN$TableLink where ViewID = old.ViewID or RootViewID = old.ViewID;
  delete from KSN$SRT where OBJECT_TYPE = 4 and SRT$ID = old.ViewID;
end^

create trigger KSN$$TABLEVIEW_CLASS$BI for KSN$TABLEVIEW_CLASS active before insert position 0 as
begin
  if (new.ID is null) then
    new.ID = gen_id(KSN$GEN_SYSTEM, 1);
  while (new.ItemPos is null or exists (select ID from KSN$TABLEVIEW_CLASS where ViewID = new.ViewID
      and ClassMode = new.ClassMode and ItemPos = new.ItemPos)) do
    new.ItemPos = coalesce(new.ItemPos, 0) + 1;
end^

create trigger KSN$$TABLEVIEW_CLASS$AI for KSN$TABLEVIEW_CLASS active after insert position 0 as
begin
  insert into KSN$TableLink (RootViewID, ViewID, ViewClassID, ObjGroupID, Flags)
    select RootViewID, ViewID, new.ID, ObjGroupID, Flags from KSN$TableLink
      where ViewID = new.ViewID and ViewClassID = 0;
end^

create trigger KSN$$TABLEVIEW_CLASS$AD for KSN$TABLEVIEW_CLASS active after delete position 0 as
begin
  delete from KSN$TRANSLATE_SYS where ID = old.ID;
  delete from KSN$TableLink where ViewClassID = old.ID;
  delete from KSN$SRT where OBJECT_TYPE = 5 and SRT$ID = old.ID;
end^

create trigger KSN$$VL_TABLEVIEW_CLASS$AI for KSN$VL_TABLEVIEW_CLASS active after insert position 0 as
declare variable NewID integer;
begin
  NewID = new.ID;
  if (NewID is null) then
    NewID = gen_id(KSN$GEN_SYSTEM, 1);
  insert into KSN$TABLEVIEW_CLASS (ID, ViewID, STYLEID, ItemPos, ClassMode, Name, Flags, FilterID, ClassGUID)
    values (:NewID, new.ViewID, new.STYLEID, new.ItemPos, new.ClassMode, new.Name, new.Flags, new.FilterID,
      new.ClassGUID);
  update KSN$TRANSLATE_SYS set Title = new.TITLE, Extra1 = new.xClass, TABLE_NAME = 'KSN$TABLEVIEW_CLASS'
    where ID = :NewID and LANGID = new.LangID;
  if (row_count = 0) then
    insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, Title, Extra1)
      values ('KSN$TABLEVIEW_CLASS', :NewID, new.LangID, new.TITLE, new.xClass);
end^

create trigger KSN$$VL_TABLEVIEW_CLASS$AU for KSN$VL_TABLEVIEW_CLASS active after update position 0 as
begin
  update KSN$TABLEVIEW_CLASS set ViewID = new.ViewID, STYLEID = new.STYLEID, ItemPos = new.ItemPos,
    ClassMode = new.ClassMode, Name = new.Name, Flags = new.Flags, FilterID = new.FilterID,
    ClassGUID = new.ClassGUID
    where ID = old.ID;
  update KSN$TRANSLATE_SYS set Title = new.TITLE, Extra1 = new.xClass, TABLE_NAME = 'KSN$TABLEVIEW_CLASS'
    where ID = old.ID and LANGID = new.LangID;
  if (row_count = 0) then
    insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, Title, Extra1)
      values ('KSN$TABLEVIEW_CLASS', old.ID, new.LangID, new.TITLE, new.xClass);
end^

create trigger KSN$$VL_TABLEVIEW_CLASS$AD for KSN$VL_TABLEVIEW_CLASS active after delete position 0 as
begin
  delete from KSN$TABLEVIEW_CLASS where ID = old.ID;
end^

/* An update that sets the date keeps it; one that clears it keeps the old one. */
create trigger KSN$$TABLERULE$BU for KSN$TABLERULE active before update position 0 as
begin
  if (new.UsDate is not distinct from old.UsDate) then
  begin
    new.UsName = USER;
    new.UsDate = current_timestamp;
  end
  else if (new.UsDate is null) then
    new.UsDate = old.UsDate;
end^

create trigger KSN$$TABLELINK$BI for KSN$TABLELINK active before insert position 0 as
begin
  if (new.ID is null) then
    new.ID = gen_id(KSN$GEN_SYSTEM, 1);
end^

set term ; ^
!commit;

grant delete on KSN$SRT to trigger KSN$$TABLEVIEW$AD;
grant delete on KSN$SRT to trigger KSN$$TABLEVIEW_CLASS$AD;
!commit;
