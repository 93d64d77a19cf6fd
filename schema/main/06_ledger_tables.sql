/* Ledgers: consignments, currencies, ledgers, accounts, snapshot dates,
   balance snapshots, daily turnovers, posted and staged entries, posting
   rules and object flags. */
create generator KSN$gen_CNG;

create table KSN$CNG_TYPE (
  ID KSN$DM_ID not null,
  Name KSN$DM_NAME not null,
  constraint PK_KSN$CNG_TYPE primary key (ID),
  constraint UN_KSN$CNG_TYPE_Name unique (Name)
);
/* Written before the insert trigger exists, so the name keeps its case. */
insert into KSN$CNG_TYPE (ID, Name) values (0, 'Default');

create table CNG (
  ID KSN$DM_ID not null,
  CNG_Type KSN$DM_ID default 0,
  Title varchar ( 20 ),
  Units varchar ( 10 ),
  xDate KSN$DM_TIMESTAMP,
  Supplier KSN$DM_ID,
  constraint PK_CNG primary key (ID),
  constraint FK_CNG_CngType foreign key (CNG_Type) references KSN$CNG_TYPE (ID),
  constraint FK_CNG_Supplier foreign key (Supplier) references KSN$OBJ (ID)
);
/* Consignment 0 is the value for no consignment in every consignment column. */
insert into CNG (ID, CNG_Type, Title) values (0, 0, '');

create table KSN$CURRENCY (
  ID KSN$DM_ID not null,
  GID KSN$DM_ID not null,
  constraint PK_KSN$CURRENCY primary key (ID),
  constraint FK_KSN$CURRENCY_ID foreign key (ID) references KSN$OBJ (ID) on delete cascade,
  constraint FK_KSN$CURRENCY_GID foreign key (GID) references KSN$OBJ (ID)
);

create table KSN$REFLECTION (
  ID KSN$DM_ID not null,
  GID KSN$DM_ID not null,
  Currency KSN$DM_ID not null,
  LOCK_ACCN KSN$DM_BOOL,
  constraint PK_KSN$REFLECTION primary key (ID),
  constraint FK_KSN$REFLECTION_ID foreign key (ID) references KSN$OBJ (ID) on delete cascade,
  constraint FK_KSN$REFLECTION_GID foreign key (GID) references KSN$OBJ (ID),
  constraint FK_KSN$REFLECTION_CurrencyRef foreign key (Currency) references KSN$CURRENCY (ID)
);

create table ACCOUNT (
  ID KSN$DM_ID not null,
  Name varchar (20) not null %%COLLATE%,
  RID KSN$DM_ID not null,
  GID KSN$DM_ID not null,
  CNG KSN$DM_ID,
  GID1 KSN$DM_ID not null,
  GID2 KSN$DM_ID not null,
  GID3 KSN$DM_ID not null,
  Flags KSN$DM_FLAGS,
  LevelFields KSN$DM_FLAGS,
  MaxLevel computed by (IIF_INT(GID3, 3, IIF_INT(GID2, 2, IIF_INT(GID1, 1, 0)))),
  constraint PK_Account primary key (ID),
  constraint UN_Account_ID_RID unique (ID, RID),
  constraint FK_Account_ID foreign key (ID) references KSN$OBJ (ID),
  constraint FK_Account_RID foreign key (RID) references KSN$REFLECTION (ID),
  constraint FK_Account_GID foreign key (GID) references KSN$GROUP (ID),
  constraint FK_Account_CNG foreign key (CNG) references KSN$CNG_TYPE (ID),
  constraint Account_GID1Ref foreign key (GID1) references KSN$GROUP (ID),
  constraint Account_GID2Ref foreign key (GID2) references KSN$GROUP (ID),
  constraint Account_GID3Ref foreign key (GID3) references KSN$GROUP (ID)
);

create table DateRange (
  xDate KSN$DM_DATE not null,
  NextDate KSN$DM_DATE,
  RID KSN$DM_ID not null,
  UsName KSN$DM_NAME,
  UsDate KSN$DM_TIMESTAMP,
  constraint PK_DateRange primary key (xDate, RID),
  constraint FK_DateRange_RID foreign key (RID) references KSN$REFLECTION (ID)
);

/* Paths are stored innermost first: a level-k row holds the level-k object
   in Obj1, vo1..vo3 give the same path outer first. */
create table Detail (
  xDate KSN$DM_DATE not null,
  ACCN KSN$DM_ID not null,
  RID KSN$DM_ID not null,
  Obj1 KSN$DM_ID not null,
  CNG KSN$DM_ID not null,
  Obj2 KSN$DM_ID not null,
  Obj3 KSN$DM_ID not null,
  xSum KSN$DM_AMOUNT default 0 not null,
  Qty1 KSN$DM_QTY default 0 not null,
  Qty2 KSN$DM_QTY default 0 not null,
  vo1 computed by (iif_int( obj3, obj3, iif_int(obj2, obj2, obj1) )),
  vo2 computed by (iif_int( obj3, obj2, iif_int(obj2, obj1, obj2) )),
  vo3 computed by (iif_int( obj3, obj1, obj3 )),
  constraint PK_Detail primary key (Obj1, xDate, ACCN, CNG, Obj2, Obj3),
  constraint Detail_Obj1Ref foreign key (Obj1) references KSN$OBJ (ID),
  constraint Detail_CNGRef foreign key (CNG) references CNG (ID),
  constraint FK_Detail_Range foreign key (xDate, RID) references DateRange (xDate, RID),
  constraint FK_Detail_Account foreign key (ACCN, RID) references Account (ID, RID)
);
create index Detail_V on Detail (ACCN, xDate, Obj2, Obj3);

create table TRO (
  xDate KSN$DM_DATE not null,
  ACCN KSN$DM_ID not null,
  Obj1 KSN$DM_ID not null,
  CNG KSN$DM_ID not null,
  Obj2 KSN$DM_ID not null,
  Obj3 KSN$DM_ID not null,
  Debit KSN$DM_AMOUNT default 0 not null,
  QD1 KSN$DM_QTY default 0 not null,
  QD2 KSN$DM_QTY default 0 not null,
  Credit KSN$DM_AMOUNT default 0 not null,
  QC1 KSN$DM_QTY default 0 not null,
  QC2 KSN$DM_QTY default 0 not null,
  vo1 computed by (iif_int( obj3, obj3, iif_int(obj2, obj2, obj1) )),
  vo2 computed by (iif_int( obj3, obj2, iif_int(obj2, obj1, obj2) )),
  vo3 computed by (iif_int( obj3, obj1, obj3 )),
  SRT$DATE KSN$DM_ID,
  constraint PK_TRO primary key (Obj1, xDate, ACCN, CNG, Obj2, Obj3),
  constraint TRO_ACCNREF foreign key (ACCN) references ACCOUNT (ID)
);

/* trn_level is the first balance level that a link entry (IsAuto bit 2)
   touches, the levels above it are skipped on both sides. Only a link within
   one account may skip anything, and only the levels at which both sides hit
   the same row and so cancel: the total, then each level whose objects agree
   on both sides. A consignment moved inside one path differs on the deepest
   level. Entries between two accounts always start at the total (0). */
create table TRN (
  ObjID KSN$DM_ID not null,
  xDate KSN$DM_DATE not null,
  RID KSN$DM_ID not null,
  IsAuto smallint not null,
  DR KSN$DM_ID not null,
  OD1 KSN$DM_ID default 0 not null,
  OD2 KSN$DM_ID default 0 not null,
  OD3 KSN$DM_ID default 0 not null,
  CD KSN$DM_ID default 0 not null,
  QD1 KSN$DM_QTY default 0 not null,
  QD2 KSN$DM_QTY default 0 not null,
  CR KSN$DM_ID not null,
  OC1 KSN$DM_ID default 0 not null,
  OC2 KSN$DM_ID default 0 not null,
  OC3 KSN$DM_ID default 0 not null,
  CC KSN$DM_ID default 0 not null,
  QC1 KSN$DM_QTY default 0 not null,
  QC2 KSN$DM_QTY default 0 not null,
  xSum KSN$DM_AMOUNT default 0 not null,
  trn_level computed by (IIF_INT( BIT_AND(IsAuto,2), IIF_INT(DR-CR, 0, IIF_INT(OD1-OC1, 1,
    IIF_INT(OD2-OC2, 2, IIF_INT(OD3-OC3, 3,
    IIF_INT(CD-CC, IIF_INT(OD3, 3, IIF_INT(OD2, 2, IIF_INT(OD1, 1, 4))), 4))))), 0 )),
  constraint FK_TRN_ObjID foreign key (ObjID) references KSN$OBJ (ID),
  constraint FK_TRN_OD1 foreign key (OD1) references KSN$OBJ (ID),
  constraint FK_TRN_OD2 foreign key (OD2) references KSN$OBJ (ID),
  constraint FK_TRN_OD3 foreign key (OD3) references KSN$OBJ (ID),
  constraint FK_TRN_CD foreign key (CD) references CNG (ID),
  constraint FK_TRN_OC1 foreign key (OC1) references KSN$OBJ (ID),
  constraint FK_TRN_OC2 foreign key (OC2) references KSN$OBJ (ID),
  constraint FK_TRN_OC3 foreign key (OC3) references KSN$OBJ (ID),
  constraint FK_TRN_CC foreign key (CC) references CNG (ID),
  constraint FK_TRN_DR foreign key (DR, RID) references Account (ID, RID),
  constraint FK_TRN_KT foreign key (CR, RID) references Account (ID, RID),
  constraint PK_TRN primary key (ObjID, xDate, IsAuto, DR, OD1, CD, OD2, OD3, CR, OC1, CC, OC2, OC3)
);
create index TRN_Date on TRN (xDate);

/* Entry deltas per document waiting to be merged into TRN, no keys, the
   same entry may be staged several times and its deltas add up. */
create table KSN$TRN (
  ObjID KSN$DM_ID not null,
  xDate KSN$DM_DATE not null,
  RID KSN$DM_ID,
  IsAuto KSN$DM_BOOL not null,
  DR KSN$DM_ID not null,
  OD1 KSN$DM_ID default 0,
  OD2 KSN$DM_ID default 0,
  OD3 KSN$DM_ID default 0,
  CD KSN$DM_ID default 0,
  QD1 KSN$DM_QTY,
  QD2 KSN$DM_QTY,
  CR KSN$DM_ID not null,
  OC1 KSN$DM_ID default 0,
  OC2 KSN$DM_ID default 0,
  OC3 KSN$DM_ID default 0,
  CC KSN$DM_ID default 0,
  QC1 KSN$DM_QTY,
  QC2 KSN$DM_QTY,
  xSum KSN$DM_AMOUNT default 0,
  trn_level computed by (IIF_INT( BIT_AND(IsAuto,2), IIF_INT(DR-CR, 0, IIF_INT(OD1-OC1, 1,
    IIF_INT(OD2-OC2, 2, IIF_INT(OD3-OC3, 3,
    IIF_INT(CD-CC, IIF_INT(OD3, 3, IIF_INT(OD2, 2, IIF_INT(OD1, 1, 4))), 4))))), 0 ))
);
create index KSN$TRN_OBJ on KSN$TRN (ObjID);

create table KSN$TableRule (
  GID KSN$DM_ID not null,
  TableName KSN$DM_TABLE_NAME not null,
  NumRule KSN$DM_ID not null,
  Is_Disable KSN$DM_BOOL,
  RuleDesc BLOB SUB_TYPE TEXT,
  UsName KSN$DM_NAME default USER,
  UsDate KSN$DM_TIMESTAMP default 'now',
  RuleValid varchar (62),
  xDate varchar (62),
  xSum varchar (62),
  DR varchar (62),
  ID_DR KSN$DM_ID,
  OD1 varchar (62),
  ID_OD1 KSN$DM_ID,
  OD2 varchar (62),
  ID_OD2 KSN$DM_ID,
  OD3 varchar (62),
  ID_OD3 KSN$DM_ID,
  CD varchar (62),
  QD1 varchar (62),
  QD2 varchar (62),
  CR varchar (62),
  ID_CR KSN$DM_ID,
  OC1 varchar (62),
  ID_OC1 KSN$DM_ID,
  OC2 varchar (62),
  ID_OC2 KSN$DM_ID,
  OC3 varchar (62),
  ID_OC3 KSN$DM_ID,
  CC varchar (62),
  QC1 varchar (62),
  QC2 varchar (62),
  constraint PK_KSN$TABLERULE primary key (GID, TableName, NumRule),
  constraint FK_KSN$TABLRRULE_GID foreign key (GID) references KSN$GROUP (ID) on delete cascade,
  constraint FK_KSN$TABLERUELE_Table foreign key (TableName) references KSN$Table (TableName),
  constraint FK_KSN$TABLERULE_DR foreign key (ID_DR) references Account (ID),
  constraint FK_KSN$TABLERULE_OD1 foreign key (ID_OD1) references KSN$OBJ (ID),
  constraint FK_KSN$TABLERULE_OD2 foreign key (ID_OD2) references KSN$OBJ (ID),
  constraint FK_KSN$TABLERULE_OD3 foreign key (ID_OD3) references KSN$OBJ (ID),
  constraint FK_KSN$TABLERULE_CR foreign key (ID_CR) references Account (ID),
  constraint FK_KSN$TABLERULE_OC1 foreign key (ID_OC1) references KSN$OBJ (ID),
  constraint FK_KSN$TABLERULE_OC2 foreign key (ID_OC2) references KSN$OBJ (ID),
  constraint FK_KSN$TABLERULE_OC3 foreign key (ID_OC3) references KSN$OBJ (ID)
);

create table KSN$ObjFlag (
  ID KSN$DM_ID not null,
  SYS_Flag integer,
  User_Flag integer,
  constraint PK_KSN$ObjFlag primary key (ID)
);

!commit;

grant all on CNG to %%ROLE%;
grant usage on generator KSN$gen_CNG to %%ROLE%;
grant all on KSN$CURRENCY to %%ROLE%;
grant all on KSN$REFLECTION to %%ROLE%;
grant all on TRN to %%ROLE%;
grant all on KSN$TRN to %%ROLE%;
grant all on KSN$ObjFlag to %%ROLE%;
grant select on KSN$CNG_TYPE to %%ROLE%;
grant select on ACCOUNT to %%ROLE%;
grant select on DateRange to %%ROLE%;
grant select on Detail to %%ROLE%;
grant select on TRO to %%ROLE%;
grant select on KSN$TableRule to %%ROLE%;
grant all on ACCOUNT to %%ADMIN%;
grant all on KSN$TableRule to %%ADMIN%;
!commit;
