/* Object core: the database row, images, folders and objects, then the
   table configuration that folders refer to. */
create generator KSN$GEN_SYSTEM;
create generator KSN$gen_ObjNOTE;
create generator KSN$GEN_RPL;

create table KSN$DATABASE (
  TITLE KSN$DM_TITLE,
  Version varchar(20),
  Installer varchar(40),
  InstPhone varchar(20),
  InstEMail varchar(60),
  InstDate KSN$DM_TIMESTAMP,
  InstVersion varchar(20),
  DBGUID KSN$DM_GUID
);
insert into KSN$DATABASE (Version, DBGUID) values ('0.95', '');

create table KSN$IMAGE (
  ID KSN$DM_ID not null,
  ImageGUID KSN$DM_GUID,
  Image BLOB,
  constraint PK_KSN$IMAGE primary key (ID),
  constraint UN_KSN$IMAGE unique (ImageGUID)
);

create table KSN$GROUP (
  ID KSN$DM_ID not null,
  ChildCount integer default 0,
  CalcText blob SUB_TYPE TEXT,
  ObjText blob SUB_TYPE TEXT,
  ImageID KSN$DM_ID,
  Flags KSN$DM_FLAGS default 0,
  VarSpace KSN$DM_ID,
  NameSpace KSN$DM_ID not null,
  SRT$CLASS KSN$DM_ID,
  constraint PK_KSN$GROUP primary key (ID),
  constraint FK_KSN$GROUP_IMAGE foreign key (ImageID) references KSN$IMAGE (ID)
);

create generator gen_obj;
set generator gen_obj to 1;

create table KSN$OBJ (
  ID KSN$DM_ID not null,
  FG KSN$DM_BOOL,
  LinkTo KSN$DM_ID,
  RealID computed by (IIF_INT(LinkTo, LinkTo, ID)),
  GID KSN$DM_ID not null,
  DetailGen integer default 0,
  xDate KSN$DM_DATE,
  Number KSN$DM_NUMBER,
  UsName KSN$DM_NAME default USER,
  UsDate KSN$DM_TIMESTAMP default 'now',
  constraint PK_KSN$OBJ_ID primary key (ID),
  constraint FK_KSN$OBJ_Group foreign key (GID) references KSN$GROUP (ID)
);
create index IDX1_KSN$OBJ_LINKTO on KSN$OBJ (LINKTO);

insert into KSN$GROUP (ID, NameSpace) values (0, 0);
insert into KSN$OBJ (ID, FG, LinkTo, GID) values (0, 1, 0, 0);
insert into KSN$OBJ (ID, FG, LinkTo, GID) values (1, 0, 0, 0);
!commit;

alter table KSN$GROUP add constraint FK_KSN$GROUP_Obj foreign key (ID) references KSN$OBJ (ID) on delete cascade;
alter table KSN$RPS_FUNC add ObjValue KSN$DM_ID;
alter table KSN$RPS_FUNC add constraint FK_KSN$RPS_VAR_ObjValue foreign key (ObjValue) references KSN$OBJ (ID);

create table KSN$TABLE (
  TableName KSN$DM_TABLE_NAME not null,
  HIDE_TABLE KSN$DM_BOOL,
  FLAGS KSN$DM_FLAGS,
  FIELD_ID KSN$DM_FIELD_NAME,
  FIELD_GID KSN$DM_FIELD_NAME,
  FIELD_FLAGS KSN$DM_FIELD_NAME,
  FIELD_DATE KSN$DM_FIELD_NAME,
  FIELD_NUMBER KSN$DM_FIELD_NAME,
  FIELD_ITEMID KSN$DM_FIELD_NAME,
  FIELD_LANGID KSN$DM_FIELD_NAME,
  FIELD_PARENT KSN$DM_FIELD_NAME,
  FIELD_ORD_NO KSN$DM_FIELD_NAME,
  FIELD_TREETITLE KSN$DM_FIELD_NAME,
  ITEM_GENERATOR KSN$DM_GENERATOR_NAME,
  TRIGGER_POS INTEGER default 10,
  DEF_GROUP KSN$DM_ID,
  CalcText blob SUB_TYPE TEXT,
  ObjText blob SUB_TYPE TEXT,
  Notes blob SUB_TYPE TEXT,
  constraint PK_KSN$Table primary key (TableName),
  constraint FK_KSN$Table_Group foreign key (DEF_GROUP) references KSN$GROUP (ID)
);
alter table KSN$TABLE add SOURCE_TABLE KSN$DM_TABLE_NAME;
alter table KSN$TABLE add constraint FK_KSN$TABLE_SOURCE_TABLE foreign key (SOURCE_TABLE) references KSN$TABLE (TABLENAME);
/* The value for no table: masters without a table of their own point here. */
insert into KSN$TABLE (TableName, HIDE_TABLE) values ('', 1);

create table KSN$TableMaster (
  NAME KSN$DM_NAME not null,
  Title KSN$DM_TITLE,
  TableName KSN$DM_TABLE_NAME default '' not null,
  Flags KSN$DM_FLAGS default 0,
  Notes blob SUB_TYPE TEXT,
  constraint PK_KSN$TableMaster primary key (NAME),
  constraint FK_KSN$TableMaster_Table foreign key (TableName) references KSN$TABLE (TableName)
);

create table KSN$TABLESTYLE (
  MASTERNAME KSN$DM_NAME not null,
  ID KSN$DM_ID not null,
  STYLENAME KSN$DM_NAME not null,
  constraint PK_KSN$TABLESTYLE primary key (ID),
  constraint UN_KSN$TABLESTYLE_NAME unique (STYLENAME, MASTERNAME),
  constraint FK_KSN$TABLESTYLE_MasterNameRef foreign key (MASTERNAME) references KSN$TABLEMASTER (NAME)
    on delete cascade on update cascade
);

create table KSN$FIELDS (
  ID KSN$DM_ID not null,
  TableName KSN$DM_TABLE_NAME not null,
  FieldName KSN$DM_FIELD_NAME not null,
  FLAGS KSN$DM_FLAGS,
  FieldMode CHAR(1) not null,
  GID KSN$DM_ID,
  Number integer,
  FieldLen smallint,
  FieldDec smallint,
  xType KSN$DM_NAME,
  Notes blob SUB_TYPE TEXT,
  Name_Space KSN$DM_NAME,
  constraint PK_KSN$FIELDS primary key (TableName, FieldName, FieldMode),
  constraint UN_KSN$Fields_ID unique (ID),
  constraint FK_KSN$Fields_Table foreign key (TableName) references KSN$TABLE (TableName) on delete cascade,
  constraint FK_KSN$Fields_GID foreign key (GID) references KSN$OBJ (ID) on delete set null
);

create table KSN$OBJNOTE (
  ObjID KSN$DM_ID not null,
  NoteID KSN$DM_ID not null,
  NoteTitle KSN$DM_TITLE,
  FileName KSN$DM_TITLE,
  FileBinary blob,
  NoteText blob SUB_TYPE TEXT,
  UsName KSN$DM_NAME default USER,
  UsDate KSN$DM_TIMESTAMP default 'now',
  constraint PK_KSN$ObjNote primary key (NoteID),
  constraint FK_KSN$ObjNote_Obj foreign key (ObjID) references KSN$OBJ (ID) on delete cascade
);

create table KSN$ObjDeleted (
  ID KSN$DM_ID,
  FG KSN$DM_BOOL,
  GID KSN$DM_ID default 0 not null,
  xDate KSN$DM_DATE,
  UsName KSN$DM_NAME default USER,
  UsDate KSN$DM_TIMESTAMP default 'now',
  Title KSN$DM_TITLE
);

create table KSN$ObjNameGroup (
  ID KSN$DM_ID not null,
  Name KSN$DM_NAME not null,
  GID KSN$DM_ID default 0 not null,
  constraint PK_KSN$ObjNameGroup primary key (ID),
  constraint UN_KSN$ObjNameGroup unique (GID, Name)
);
insert into KSN$ObjNameGroup (ID, Name, GID) values (0, '', 0);
alter table KSN$GROUP add constraint FK_KSN$GROUP_NAMESPACE foreign key (NAMESPACE) references KSN$OBJNAMEGROUP (ID);

create table KSN$ObjName (
  ObjID KSN$DM_ID not null,
  Name KSN$DM_NAME not null,
  GroupID KSN$DM_ID default 0 not null,
  UsName KSN$DM_NAME default USER,
  UsDate KSN$DM_TIMESTAMP default 'now',
  constraint PK_KSN$ObjName primary key (Name, GroupID),
  constraint FK_KSN$ObjName_Obj foreign key (ObjID) references KSN$OBJ (ID) on delete cascade,
  constraint FK_KSN$ObjName_Group foreign key (GroupID) references KSN$ObjNameGroup (ID) on delete cascade
);
/* Object 1 stands for an empty analytic level. */
insert into KSN$ObjName (ObjID, Name, GroupID) values (1, 'NULL', 0);

create table KSN$TableTree (
  TableName KSN$DM_TABLE_NAME not null,
  ParentName KSN$DM_TABLE_NAME default '' not null,
  FIELD_REFOBJ KSN$DM_FIELD_NAME,
  Notes blob SUB_TYPE TEXT,
  FLAGS KSN$DM_FLAGS,
  constraint PK_KSN$TableTree primary key (TableName, ParentName),
  constraint FK_KSN$TableTree_Table foreign key (TableName) references KSN$TABLE (TableName) on delete cascade,
  constraint FK_KSN$TableTree_Parent foreign key (ParentName) references KSN$TABLE (TableName)
    on delete cascade on update cascade
);

create table KSN$TableList (
  TableName KSN$DM_TABLE_NAME not null,
  MasterName KSN$DM_NAME not null,
  constraint PK_KSN$TableList primary key (TableName, MasterName),
  constraint FK_KSN$TableList_Table foreign key (TableName) references KSN$TABLE (TableName) on delete cascade,
  constraint FK_KSN$TableList_Master foreign key (MasterName) references KSN$TableMaster (NAME)
    on update cascade on delete cascade
);

create table KSN$FILTER (
  ID KSN$DM_FILTER_ID not null,
  TableName KSN$DM_TABLE_NAME,
  FilterGUID KSN$DM_GUID,
  constraint PK_KSN$FILTER primary key (ID),
  constraint UN_KSN$FILTER_GUID unique (FilterGUID),
  constraint FK_KSN$FILTER_Table foreign key (TableName) references KSN$TABLE (TableName) on delete cascade
);

create table KSN$TABLEVIEW (
  ViewID KSN$DM_ID not null,
  ParentView KSN$DM_ID not null,
  MasterName KSN$DM_NAME not null,
  LinkToView KSN$DM_ID default 0 not null,
  Flags KSN$DM_FLAGS default 0 not null,
  ViewPos integer,
  ViewName KSN$DM_NAME,
  TableName KSN$DM_TABLE_NAME,
  FIELD_REFOBJ KSN$DM_FIELD_NAME,
  DEFAULT_GROUP KSN$DM_ID,
  STYLEID KSN$DM_ID,
  ViewGUID KSN$DM_GUID,
  Notes blob SUB_TYPE TEXT,
  constraint PK_KSN$TableView primary key (ViewID),
  constraint UN_KSN$TableView_GUID unique (ViewGUID),
  constraint FK_KSN$TableView_Master foreign key (MasterName) references KSN$TableMaster (NAME) on update cascade,
  constraint FK_KSN$TableView_Table foreign key (TableName) references KSN$TABLE (TableName) on delete cascade,
  constraint FK_KSN$TABLEVIEW_DEFAULTGROUP foreign key (DEFAULT_GROUP) references KSN$GROUP (ID),
  constraint FK_KSN$TABLEVIEW_StyleRef foreign key (STYLEID) references KSN$TABLESTYLE (ID)
);
create index KSN$TABLEVIEW_PARENT on KSN$TABLEVIEW (PARENTVIEW);
!commit;

grant all on KSN$IMAGE to %%ROLE%;
grant all on KSN$GROUP to %%ROLE%;
grant all on KSN$OBJ to %%ROLE%;
grant all on KSN$OBJNOTE to %%ROLE%;
grant all on KSN$ObjDeleted to %%ROLE%;
grant all on KSN$ObjNameGroup to %%ROLE%;
grant all on KSN$ObjName to %%ROLE%;
grant all on KSN$FILTER to %%ROLE%;
grant all on KSN$TABLEVIEW to %%ROLE%;
grant select on KSN$DATABASE to %%ROLE%;
grant select on KSN$TABLE to %%ROLE%;
grant select on KSN$TableMaster to %%ROLE%;
grant select on KSN$TABLESTYLE to %%ROLE%;
grant select on KSN$FIELDS to %%ROLE%;
grant select on KSN$TableTree to %%ROLE%;
grant select on KSN$TableList to %%ROLE%;
/* Ids are also taken by the programs themselves. */
grant usage on generator KSN$GEN_SYSTEM to %%ROLE%;
grant usage on generator gen_obj to %%ROLE%;
grant usage on generator KSN$gen_ObjNOTE to %%ROLE%;
grant usage on generator KSN$GEN_RPL to %%ROLE%;
grant all on KSN$TABLE to %%ADMIN%;
grant all on KSN$TableMaster to %%ADMIN%;
grant all on KSN$TABLESTYLE to %%ADMIN%;
grant all on KSN$FIELDS to %%ADMIN%;
grant all on KSN$TableTree to %%ADMIN%;
grant all on KSN$TableList to %%ADMIN%;
!commit;
