/* Languages and titles, users, rights and closed periods, filter items,
   the registry tree, variables and replication. */
create table KSN$LANGUAGE (
  ID KSN$DM_ID not null,
  GID KSN$DM_ID not null,
  IB_CP_NAME KSN$DM_NAME,
  WIN_CP_NAME KSN$DM_NAME,
  constraint PK_KSN$LANGUAGE primary key (ID),
  constraint FK_KSN$LANGUAGE_ID foreign key (ID) references KSN$OBJ (ID) on delete cascade,
  constraint FK_KSN$LANGUAGE_GID foreign key (GID) references KSN$GROUP (ID)
);
alter table KSN$DATABASE add DEFAULT_LANGUAGE KSN$DM_ID;
alter table KSN$DATABASE add constraint FK_KSN$DATABASE_LANGUAGE foreign key (DEFAULT_LANGUAGE) references KSN$LANGUAGE (ID);

create table KSN$TRANSLATE (
  OBJID KSN$DM_ID not null,
  LANGID KSN$DM_ID not null,
  Title VARCHAR(100) CHARACTER SET UNICODE_FSS COLLATE UNICODE_FSS,
  constraint PK_KSN$TRANSLATE primary key (ObjID, LANGID),
  constraint FK_KSN$TRANSLATE_OBJID foreign key (OBJID) references KSN$OBJ (ID) on delete cascade,
  constraint FK_KSN$TRANSLATE_LANGID foreign key (LANGID) references KSN$LANGUAGE (ID) on delete cascade
);

create table KSN$TRANSLATE_SYS (
  TABLE_NAME KSN$DM_TABLE_NAME not null,
  ID KSN$DM_ID not null,
  LANGID KSN$DM_ID not null,
  Title VARCHAR(100) CHARACTER SET UNICODE_FSS COLLATE UNICODE_FSS,
  Extra1 VARCHAR(100) CHARACTER SET UNICODE_FSS COLLATE UNICODE_FSS,
  constraint PK_KSN$TRANSLATE_SYS primary key (ID, LANGID),
  constraint FK_KSN$TRANSLATE_SYS_Table foreign key (TABLE_NAME) references KSN$TABLE (TableName) on delete cascade,
  constraint FK_KSN$TRANSLATE_SYS_LANGID foreign key (LANGID) references KSN$LANGUAGE (ID) on delete cascade
);

create table KSN$USER (
  ID KSN$DM_ID not null,
  GID KSN$DM_ID not null,
  Name KSN$DM_NAME not null,
  User_Menu KSN$DM_ID,
  User_Root KSN$DM_ID,
  User_Home KSN$DM_ID,
  User_Lang KSN$DM_ID,
  KSN$RPS KSN$DM_ID default 1 not null,
  constraint PK_KSN$User primary key (Name),
  constraint UN_KSN$User_ID unique (ID),
  constraint FK_KSN$User_ID foreign key (ID) references KSN$OBJ (ID) on delete cascade,
  constraint FK_KSN$User_GID foreign key (GID) references KSN$GROUP (ID),
  constraint FK_KSN$User_Menu foreign key (User_Menu) references KSN$GROUP (ID),
  constraint FK_KSN$User_Root foreign key (User_Root) references KSN$GROUP (ID),
  constraint FK_KSN$User_Home foreign key (User_Home) references KSN$GROUP (ID),
  constraint FK_KSN$User_Lang foreign key (User_Lang) references KSN$LANGUAGE (ID),
  constraint FK_KSN$USER_RPS foreign key (KSN$RPS) references KSN$RPS (ID)
);

create table KSN$SRT (
  SRT$ID KSN$DM_ID not null,
  OBJECT_TYPE KSN$DM_ID not null,
  SRT$GROUP KSN$DM_ID not null,
  KSN$USER KSN$DM_NAME not null,
  KSN$GRANTOR KSN$DM_ID not null,
  KSN$PRIVILEGE integer,
  KSN$PERMITED integer,
  KSN$DENIED integer,
  constraint PK_KSN$SRT primary key (SRT$ID, KSN$USER, SRT$GROUP, OBJECT_TYPE)
);

create table KSN$SRT$DATE (
  SRT$ID KSN$DM_ID not null,
  SRT$CLASS KSN$DM_ID not null,
  FROM_DATE KSN$DM_DATE,
  TO_DATE KSN$DM_DATE,
  constraint PK_KSN$SRT$DATE primary key (SRT$ID)
);

create table KSN$FILTER_ITEM (
  ID KSN$DM_ID not null,
  STYLEID KSN$DM_ID,
  FilterID KSN$DM_FILTER_ID not null,
  VarPosition smallint,
  SourceName KSN$DM_NAME not null,
  UpSourceName KSN$DM_NAME not null,
  FLAGS KSN$DM_FLAGS,
  VarType char(1),
  xOperator varchar(12),
  FieldName KSN$DM_NAME not null,
  TableAlias KSN$DM_NAME,
  GID KSN$DM_ID,
  constraint PK_KSN$FilterItem primary key (FilterID, UpSourceName),
  constraint UN_KSN$FILTERITEM_ID unique (ID),
  constraint FK_KSN$FILTERITEM_StyleRef foreign key (STYLEID) references KSN$TABLESTYLE (ID),
  constraint FK_KSN$FILTERITEM_FilterID foreign key (FilterID) references KSN$FILTER (ID) on delete cascade,
  constraint FK_KSN$FilterItem_GID foreign key (GID) references KSN$OBJ (ID)
);

create table KSN$RegTree (
  ID KSN$DM_ID not null,
  GID KSN$DM_ID not null,
  Name KSN$DM_NAME not null,
  UpName KSN$DM_NAME not null,
  constraint PK_KSN$RegTree primary key (ID),
  constraint UN_KSN$RegTree_Name unique (GID, UpName)
);

create table KSN$VAR (
  OwnerID KSN$DM_ID not null,
  KeyID KSN$DM_ID not null,
  xType char(1),
  VarName KSN$DM_NAME not null,
  UpVarName KSN$DM_NAME not null,
  Number integer default 0 not null,
  xData varchar (40) not null,
  ObjID KSN$DM_ID default 0 not null,
  constraint PK_KSN$VAR primary key (OwnerID, KeyID, UpVarName, Number),
  constraint FK_KSN$VAR_Key foreign key (KeyID) references KSN$OBJ (ID) on delete cascade,
  constraint FK_KSN$VAR_Obj foreign key (ObjID) references KSN$OBJ (ID) on delete cascade
);

create table KSN$RPL_DATABASE (
  ID KSN$DM_ID not null,
  GID KSN$DM_ID not null,
  Title KSN$DM_TITLE,
  DBGUID KSN$DM_GUID,
  constraint PK_KSN$RPL_DATABASE primary key (ID),
  constraint FK_KSN$RPL_DATABASE_ID foreign key (ID) references KSN$OBJ (ID) on delete cascade,
  constraint FK_KSN$RPL_DATABASE_GID foreign key (GID) references KSN$GROUP (ID)
);

create table KSN$RPL_GENERATOR (
  DB KSN$DM_ID not null,
  ID KSN$DM_ID not null,
  NAME KSN$DM_NAME not null,
  constraint PK_KSN$RPL_GENERATOR primary key (ID),
  constraint UN_KSN$RPL_GENERATOR_NAME unique (NAME, DB),
  constraint FK_KSN$RPL_GENERATOR_DB foreign key (DB) references KSN$RPL_DATABASE (ID) on delete cascade
);

create table KSN$RPL_OBJ (
  DBGEN KSN$DM_ID not null,
  OBJID KSN$DM_ID not null,
  OBJGROUP KSN$DM_ID not null,
  DBTitle KSN$DM_TITLE,
  DBUser KSN$DM_NAME,
  DBDate KSN$DM_TIMESTAMP,
  DBOBJID KSN$DM_ID not null,
  IS_SEND KSN$DM_BOOL,
  constraint PK_KSN$RPL_OBJ primary key (DBObjID, DBGEN),
  constraint FK_KSN$RPL_OBJ_DBGEN foreign key (DBGEN) references KSN$RPL_GENERATOR (ID) on delete cascade,
  constraint FK_KSN$RPL_OBJ_OBJID foreign key (OBJID) references KSN$OBJ (ID) on delete cascade
);

/* Seed rows written before the triggers exist: the name space of language codes,
   the base language 0 with its code, the name spaces SYS and USR. */
insert into KSN$ObjNameGroup (ID, Name, GID) values (gen_id(gen_obj, 1), 'LANGUAGE', 0);
insert into KSN$LANGUAGE (ID, GID) values (0, 0);
insert into KSN$ObjName (ObjID, Name, GroupID)
  select 0, '***', ID from KSN$ObjNameGroup where GID = 0 and Name = 'LANGUAGE';
insert into KSN$ObjNameGroup (ID, Name, GID) values (gen_id(gen_obj, 1), 'SYS', 0);
insert into KSN$ObjNameGroup (ID, Name, GID) values (gen_id(gen_obj, 1), 'USR', 0);
insert into KSN$TRANSLATE (OBJID, LANGID, Title) values (1, 0, '***');
!commit;

grant all on KSN$LANGUAGE to %%ROLE%;
grant all on KSN$TRANSLATE to %%ROLE%;
grant all on KSN$TRANSLATE_SYS to %%ROLE%;
grant all on KSN$FILTER_ITEM to %%ROLE%;
grant all on KSN$RegTree to %%ROLE%;
grant all on KSN$VAR to %%ROLE%;
grant all on KSN$RPL_DATABASE to %%ROLE%;
grant all on KSN$RPL_GENERATOR to %%ROLE%;
grant all on KSN$RPL_OBJ to %%ROLE%;
grant select on KSN$USER to %%ROLE%;
grant select on KSN$SRT to %%ROLE%;
grant select on KSN$SRT$DATE to %%ROLE%;
grant all on KSN$USER to %%ADMIN%;
grant all on KSN$SRT$DATE to %%ADMIN%;
!commit;
