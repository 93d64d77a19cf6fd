/* Links between objects: plain and bounded in time, with link types that are objects. */
create generator ksn$gen_link;

create table KSN$LinkType (
  ID KSN$DM_ID not null,
  GID KSN$DM_ID not null,
  CASCADE_LINK KSN$DM_BOOL,
  AUTO_TERM KSN$DM_BOOL,
  ADDITION_TAG KSN$DM_ID,
  constraint PK_KSN$LinkType_ID primary key (ID),
  constraint FK_KSN$LinkType_ID foreign key (ID) references KSN$OBJ (ID) on delete cascade,
  constraint FK_KSN$LinkType_GID foreign key (GID) references KSN$GROUP (ID),
  constraint FK_KSN$LinkType_ADDITION_TAG foreign key (ADDITION_TAG) references KSN$OBJ (ID)
);

create table KSN$LINK (
  ID KSN$DM_ID not null,
  LINK_TYPE KSN$DM_ID not null,
  FROM_OBJ KSN$DM_ID not null,
  TO_OBJ KSN$DM_ID not null,
  PARAM_OBJ KSN$DM_ID,
  LINK_AMOUNT double precision,
  LINK_TIME KSN$DM_TIMESTAMP,
  constraint PK_KSN$LINK primary key (FROM_OBJ, LINK_TYPE, TO_OBJ),
  constraint UN_KSN$LINK unique (ID),
  constraint FK_KSN$LINK_LINK_TYPE foreign key (LINK_TYPE) references KSN$linkType (ID),
  constraint FK_KSN$LINK_FROM_OBJ foreign key (FROM_OBJ) references KSN$OBJ (ID) on delete cascade,
  constraint FK_KSN$LINK_TO_OBJ foreign key (TO_OBJ) references KSN$OBJ (ID) on delete cascade,
  constraint FK_KSN$LINK_PARAM_OBJ foreign key (PARAM_OBJ) references KSN$OBJ (ID) on delete cascade
);

create table KSN$ASSIGNMENT (
  ID KSN$DM_ID not null,
  LINK_TYPE KSN$DM_ID not null,
  CASCADE_ID KSN$DM_ID not null,
  FROM_OBJ KSN$DM_ID not null,
  VECTOR_OBJ KSN$DM_ID not null,
  TO_OBJ KSN$DM_ID not null,
  PARAM_OBJ KSN$DM_ID,
  FROM_DATE KSN$DM_TIMESTAMP not null,
  TO_DATE KSN$DM_TIMESTAMP,
  AMOUNT double precision,
  KSN$INTERNAL KSN$DM_ID not null,
  constraint PK_KSN$ASSIGNMENT primary key (FROM_OBJ, LINK_TYPE, CASCADE_ID, VECTOR_OBJ, FROM_DATE, KSN$INTERNAL),
  constraint UN_KSN$ASSIGNMENT unique (ID),
  constraint FK_KSN$ASSIGNMENT_LINK_TYPE foreign key (LINK_TYPE) references KSN$linkType (ID),
  constraint FK_KSN$ASSIGNMENT_FROM_OBJ foreign key (FROM_OBJ) references KSN$OBJ (ID) on delete cascade,
  constraint FK_KSN$ASSIGNMENT_VECTOR_OBJ foreign key (VECTOR_OBJ) references KSN$OBJ (ID) on delete cascade,
  constraint FK_KSN$ASSIGNMENT_TO_OBJ foreign key (TO_OBJ) references KSN$OBJ (ID) on delete cascade,
  constraint FK_KSN$ASSIGNMENT_PARAM_OBJ foreign key (PARAM_OBJ) references KSN$OBJ (ID) on delete cascade
);
create index IDX1_KSN$ASSIGNMENT_CASCADE_ID on KSN$ASSIGNMENT (CASCADE_ID);
!commit;

grant all on KSN$LinkType to %%ROLE%;
grant all on KSN$LINK to %%ROLE%;
grant all on KSN$ASSIGNMENT to %%ROLE%;
grant usage on generator ksn$gen_link to %%ROLE%;
!commit;
