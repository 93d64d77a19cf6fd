/* Currencies and ledgers made in the explorer: the folder Currency shows the
   currencies (vl_currency) and the folder Ledgers under Reference books the
   ledgers (vl_reflection), each a grid whose rows are objects of its folder.
   A ledger names its currency by a pick from the Currency folder; once a
   ledger exists, the calendar (Info > Calendar, page "Reflection") makes it
   the current ledger in which accounts are made. */

/* The tables of both masters with their object roles; the views are what the
   folders browse, one row per language in the display language of LANGID. */
insert into KSN$TABLE (TableName, HIDE_TABLE, FIELD_ID, FIELD_GID) values ('KSN$CURRENCY', 1, 'ID', 'GID');
insert into KSN$TABLE (TableName, HIDE_TABLE, FIELD_ID, FIELD_GID) values ('KSN$REFLECTION', 1, 'ID', 'GID');
insert into KSN$TABLE (TableName, HIDE_TABLE, SOURCE_TABLE, FIELD_ID, FIELD_GID, FIELD_LANGID)
  values ('VL_CURRENCY', 0, 'KSN$CURRENCY', 'ID', 'GID', 'LANGID');
insert into KSN$TABLE (TableName, HIDE_TABLE, SOURCE_TABLE, FIELD_ID, FIELD_GID, FIELD_LANGID)
  values ('VL_REFLECTION', 0, 'KSN$REFLECTION', 'ID', 'GID', 'LANGID');

/* A currency or ledger row is an object, kept by the triggers the table's
   generator writes for an object table: the object row comes first and goes
   with the row, and every change of the row touches the object row, which
   dates the change, so that an export carries it. */
set term ^ ;
create trigger KSN$KSN$CURRENCY$BI for KSN$CURRENCY active before insert position 10 as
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

create trigger KSN$KSN$CURRENCY$BU for KSN$CURRENCY active before update position 10 as
/* Generated trigger: do not change it by hand. */
begin
  delete from KSN$TRN where ObjID = new.ID and IsAuto in (1, 3);
  execute procedure KSN$UndoTRN new.ID;
  update KSN$OBJ set GID = new.GID where ID = new.ID;
  insert into KSN$objFlag (ID, SYS_FLAG, USER_FLAG) values (new.ID, 6, 0);
end^

create trigger KSN$KSN$CURRENCY$AU for KSN$CURRENCY active after update position 10 as
/* Generated trigger: do not change it by hand. */
begin
  delete from KSN$objFlag where ID = new.ID;
end^

create trigger KSN$KSN$CURRENCY$BD for KSN$CURRENCY active before delete position 10 as
/* Generated trigger: do not change it by hand. */
begin
  delete from TRN where ObjID = old.ID;
end^

create trigger KSN$KSN$CURRENCY$AD for KSN$CURRENCY active after delete position 10 as
/* Generated trigger: do not change it by hand. */
begin
  delete from KSN$OBJ where ID = old.ID;
  delete from KSN$TRN where ObjID = old.ID;
end^

create trigger KSN$KSN$REFLECTION$BI for KSN$REFLECTION active before insert position 10 as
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

create trigger KSN$KSN$REFLECTION$BU for KSN$REFLECTION active before update position 10 as
/* Generated trigger: do not change it by hand. */
begin
  delete from KSN$TRN where ObjID = new.ID and IsAuto in (1, 3);
  execute procedure KSN$UndoTRN new.ID;
  update KSN$OBJ set GID = new.GID where ID = new.ID;
  insert into KSN$objFlag (ID, SYS_FLAG, USER_FLAG) values (new.ID, 6, 0);
end^

create trigger KSN$KSN$REFLECTION$AU for KSN$REFLECTION active after update position 10 as
/* Generated trigger: do not change it by hand. */
begin
  delete from KSN$objFlag where ID = new.ID;
end^

create trigger KSN$KSN$REFLECTION$BD for KSN$REFLECTION active before delete position 10 as
/* Generated trigger: do not change it by hand. */
begin
  delete from TRN where ObjID = old.ID;
end^

create trigger KSN$KSN$REFLECTION$AD for KSN$REFLECTION active after delete position 10 as
/* Generated trigger: do not change it by hand. */
begin
  delete from KSN$OBJ where ID = old.ID;
  delete from KSN$TRN where ObjID = old.ID;
end^
set term ; ^
!commit;

set term ^ ;
execute block as
  declare variable Books integer;
  declare variable Currencies integer;
  declare variable Ledgers integer;
  declare variable ViewID integer;
begin
  select n.ObjID from KSN$ObjName n join KSN$ObjNameGroup g on g.ID = n.GroupID
    where g.GID = 0 and g.Name = 'SYS' and n.Name = 'REFERENCE_DATA' into :Books;
  select n.ObjID from KSN$ObjName n join KSN$ObjNameGroup g on g.ID = n.GroupID
    where g.GID = 0 and g.Name = 'SYS' and n.Name = 'CURRENCY' into :Currencies;

  /* The ledgers' folder, found by its name in 'SYS' as the system folders are. */
  Ledgers = gen_id(gen_obj, 1);
  insert into obj (ID, FG, LINKTO, GID, TITLE) values (:Ledgers, 1, 0, :Books, 'Ledgers');
  insert into KSN$ObjName (ObjID, Name, GroupID)
    select :Ledgers, 'REFLECTION', ID from KSN$ObjNameGroup where GID = 0 and Name = 'SYS';

  /* Each folder shows a root view of its master on the titled view; its
     rows are titled in the user's language (folder flag 512). */
  insert into KSN$TableMaster (NAME, Title, TableName) values ('CURRENCY', 'Currency', 'KSN$CURRENCY');
  ViewID = gen_id(KSN$GEN_SYSTEM, 1);
  insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, TableName, ViewGUID)
    values (:ViewID, 0, 'CURRENCY', 'VL_CURRENCY', '{32B76C8F-7272-4819-926F-0E06F90C900A}');
  insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE) values ('KSN$TABLEVIEW', :ViewID, 0, 'Currency');
  update KSN$GROUP set ViewID = :ViewID, Flags = bin_or(coalesce(Flags, 0), 512) where ID = :Currencies;

  insert into KSN$TableMaster (NAME, Title, TableName) values ('REFLECTION', 'Ledgers', 'KSN$REFLECTION');
  ViewID = gen_id(KSN$GEN_SYSTEM, 1);
  insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, TableName, ViewGUID)
    values (:ViewID, 0, 'REFLECTION', 'VL_REFLECTION', '{9A75E1F8-6612-4F8E-8DC7-FAE3BC9B2D43}');
  insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE) values ('KSN$TABLEVIEW', :ViewID, 0, 'Ledgers');
  update KSN$GROUP set ViewID = :ViewID, Flags = bin_or(coalesce(Flags, 0), 512) where ID = :Ledgers;

  /* The columns, with their titles and widths in characters; a ledger's
     currency is picked from the Currency folder and shows its title. */
  insert into KSN$VL_FIELDS (TableName, FieldName, FieldMode, Number, FieldLen, Title, LangID)
    values ('VL_CURRENCY', 'TITLE', 'F', 1, 30, 'Title', 0);
  insert into KSN$VL_FIELDS (TableName, FieldName, FieldMode, Number, FieldLen, Title, LangID)
    values ('VL_CURRENCY', 'CURRENCY_NAME', 'F', 2, 10, 'Code', 0);
  insert into KSN$VL_FIELDS (TableName, FieldName, FieldMode, Number, FieldLen, Title, LangID)
    values ('VL_REFLECTION', 'TITLE', 'F', 1, 30, 'Title', 0);
  insert into KSN$VL_FIELDS (TableName, FieldName, FieldMode, Number, FieldLen, Title, LangID, GID)
    values ('VL_REFLECTION', 'CURRENCY', 'F', 2, 20, 'Currency', 0, :Currencies);
  insert into KSN$VL_FIELDS (TableName, FieldName, FieldMode, Number, FieldLen, Title, LangID)
    values ('VL_REFLECTION', 'NAME', 'F', 3, 10, 'Code', 0);
  /* The ledger's table names its currency as an object of the Currency
     folder too: a data file carries it as a reference, not as an id. */
  insert into KSN$VL_FIELDS (TableName, FieldName, FieldMode, Number, FieldLen, Title, LangID, GID)
    values ('KSN$REFLECTION', 'CURRENCY', 'F', 1, 20, 'Currency', 0, :Currencies);
end^
set term ; ^
