/* View classes and the expanded view tree per folder. */
create table KSN$TableView_Class (
  ID KSN$DM_ID not null,
  ViewID KSN$DM_ID not null,
  ItemPos integer not null,
  ClassMode CHAR(1) not null,
  Name KSN$DM_NAME,
  STYLEID KSN$DM_ID,
  Flags KSN$DM_FLAGS,
  FilterID KSN$DM_FILTER_ID,
  ClassGUID KSN$DM_GUID,
  constraint PK_KSN$NTVC primary key (ViewID, ClassMode, ItemPos),
  constraint UN_KSN$NTVC_ID unique (ID),
  constraint UN_KSN$TableView_Class_GUID unique (ClassGUID),
  constraint FK_KSN$NTVC_ViewID foreign key (ViewID) references KSN$TableView (ViewID) on delete cascade,
  constraint FK_KSN$TABLEVIEW_CLASS_StyleRef foreign key (STYLEID) references KSN$TABLESTYLE (ID),
  constraint FK_KSN$NTVC_Filter foreign key (FilterID) references KSN$FILTER (ID)
);

create table KSN$TableLink (
  ID KSN$DM_ID not null,
  RootViewID KSN$DM_ID not null,
  ViewID KSN$DM_ID not null,
  ViewClassID KSN$DM_ID default 0 not null,
  ObjGroupID KSN$DM_ID default 0 not null,
  Flags KSN$DM_FLAGS default 0 not null,
  constraint PK_KSN$TABLELINK_ID primary key (ID),
  constraint UN_KSN$TableLink unique (ViewID, ObjGroupID, ViewClassID)
);
create index IDX1_KSN$TableLink_ViewClassID on KSN$TableLink (ViewClassID);
create index IDX2_KSN$TableLink_RootViewID on KSN$TableLink (RootViewID);
!commit;

grant all on KSN$TableView_Class to %%ROLE%;
grant all on KSN$TableLink to %%ROLE%;
!commit;
