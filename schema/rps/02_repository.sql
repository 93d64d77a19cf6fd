/* The class repository: repositories, projects, class versions and their members. */
create exception EX$$RPS_DuplicateClass 'Duplicate Class Name';
grant usage on exception EX$$RPS_DuplicateClass to public;
create generator KSN$GEN_RPS;
create generator KSN$GEN_RPS_PROJ;

create table KSN$RPS (
  ID KSN$DM_ID not null,
  Name KSN$DM_NAME not null,
  UpName KSN$DM_NAME not null,
  ObjGen KSN$DM_ID default 1,
  UsName KSN$DM_NAME default USER,
  UsDate %%TIMESTAMP% default 'now',
  constraint PK_KSN$RPS primary key (ID),
  constraint UN_KSN$RPS_Name unique (UpName)
);

create table KSN$RPS_PROJ (
  RpsID KSN$DM_ID not null,
  ID KSN$DM_ID not null,
  Name KSN$DM_NAME not null,
  UpName KSN$DM_NAME not null,
  GID KSN$DM_ID not null,
  ProjNotes blob,
  constraint PK_KSN$RPS_PROJ primary key (ID),
  constraint UN_KSN$RPS_PROJ_Name unique (GID, RpsID, UpName),
  constraint FK_KSN$RPS_PROJ_ID foreign key (RpsID) references KSN$RPS (ID) on delete cascade
);

create table KSN$RPS_obj (
  RpsID KSN$DM_ID not null,
  ID KSN$DM_ID not null,
  History integer not null,
  Name KSN$DM_CLASS not null,
  ParentName KSN$DM_CLASS,
  FormData blob,
  ObjChanges blob,
  ObjNotes blob,
  IsLock KSN$DM_BOOL,
  UsName KSN$DM_NAME,
  UsDate %%TIMESTAMP%,
  constraint PK_KSN$RPS_obj primary key (ID, RpsID, History, IsLock),
  constraint FK_KSN$RPS_obj_ID foreign key (RpsID) references KSN$RPS (ID) on delete cascade
);
create index IDX1_KSN$RPS_OBJ on KSN$RPS_obj (RpsID, History);

create table KSN$RPS_item (
  ProjID KSN$DM_ID not null,
  ObjName KSN$DM_NAME not null,
  ObjStyle CHAR(1) not null,
  ItemPos integer not null,
  ObjID KSN$DM_ID,
  constraint PK_KSN$RPS_Item primary key (ProjID, ItemPos),
  constraint FK_KSN$RPS_item_Proj foreign key (ProjID) references KSN$RPS_PROJ (ID) on delete cascade
);

create table KSN$RPS_FUNC (
  RpsID KSN$DM_ID not null,
  ObjID KSN$DM_ID not null,
  History integer not null,
  IsProp smallint not null,
  VarName varchar (31) not null,
  UpVarName varchar (31) not null,
  Name varchar (63) not null,
  UPName varchar (63) not null,
  IsLock KSN$DM_BOOL,
  xText BLOB SUB_TYPE TEXT,
  xArgs BLOB SUB_TYPE TEXT,
  FuncNotes BLOB SUB_TYPE TEXT,
  constraint PK_KSN$RPS_func primary key (ObjID, RpsID, History, IsLock, UpName, UpVarName, IsProp),
  constraint FK_KSN$RPS_func_ID foreign key (ObjID, RpsID, History, IsLock)
    references KSN$RPS_obj (ID, RpsID, History, IsLock) on delete cascade on update cascade
);

set term ^ ;

create trigger KSN$$RPS$BI for KSN$RPS active before insert position 0 as
begin
  if (new.ID is null or new.ID = 0) then new.ID = gen_id(KSN$GEN_RPS, 1);
  new.UpName = upper(new.Name);
  new.ObjGen = 1;
end^

create trigger KSN$$RPS$BU for KSN$RPS active before update position 0 as
begin
  new.Name = upper(new.Name);
end^

create trigger KSN$$RPS_OBJ$BI for KSN$RPS_OBJ active before insert position 0 as
begin
  new.ParentName = upper(new.ParentName);
  if (exists (select ID from KSN$RPS_OBJ where (ID <> new.ID or RpsID <> new.RpsID) and History = 0
      and upper(Name) = upper(new.Name))) then
    exception EX$$RPS_DuplicateClass;
end^

create trigger KSN$$RPS_OBJ$BU for KSN$RPS_OBJ active before update position 0 as
begin
  new.ParentName = upper(new.ParentName);
  if (exists (select ID from KSN$RPS_OBJ where (ID <> new.ID or RpsID <> new.RpsID) and History = 0
      and upper(Name) = upper(new.Name))) then
    exception EX$$RPS_DuplicateClass;
end^

create trigger KSN$$RPS_PROJ$BI for KSN$RPS_PROJ active before insert position 0 as
begin
  new.UpName = upper(new.Name);
end^

create trigger KSN$$RPS_PROJ$BU for KSN$RPS_PROJ active before update position 0 as
begin
  new.UpName = upper(new.Name);
end^

create trigger KSN$$RPS_ITEM$BI for KSN$RPS_ITEM active before insert position 0 as
begin
  if (new.ItemPos is null or new.ItemPos = 0) then
    select coalesce(max(ItemPos), 0) + 1 from KSN$RPS_ITEM where ProjID = new.ProjID
      into new.ItemPos;
end^

create trigger KSN$$RPS_FUNC$BI for KSN$RPS_FUNC active before insert position 0 as
begin
  new.UpName = upper(new.Name);
  new.UpVarName = upper(new.VarName);
end^

create trigger KSN$$RPS_FUNC$BU for KSN$RPS_FUNC active before update position 0 as
begin
  new.UpName = upper(new.Name);
  new.UpVarName = upper(new.VarName);
end^

/* Which row of a class the caller sees: 0 his own working copy or the public one,
   1 always the public one, 2 whoever's working copy. */
create procedure KSN$GETCLASSID (RPS_ID integer, xClassName varchar(31), PublicText smallint)
returns (OBJID integer, IsLock smallint, ParentName varchar(31), UsName varchar(31), UsDate %%TIMESTAMP%)
as
declare variable HolderName varchar(31);
declare variable HolderDate %%TIMESTAMP%;
begin
  for select ID, IsLock, ParentName, UsName, UsDate from KSN$RPS_OBJ
      where RpsID = :RPS_ID and History = 0 and upper(Name) = upper(:xClassName)
      order by IsLock desc
      into :OBJID, :IsLock, :ParentName, :UsName, :UsDate do
  begin
    if (PublicText = 2) then
    begin
      suspend;
      exit;
    end
    if (IsLock = 1) then
    begin
      if (PublicText = 0 and UsName = USER) then
      begin
        suspend;
        exit;
      end
      HolderName = UsName;
      HolderDate = UsDate;
    end
    else
    begin
      UsName = HolderName;
      UsDate = HolderDate;
      suspend;
      exit;
    end
  end
end^

create procedure KSN$ClassTree (ClassParent varchar(31), RPS_ID integer)
returns (xClassName varchar(31))
as
declare variable Child varchar(31);
begin
  for select distinct Name from KSN$RPS_OBJ
      where RpsID = :RPS_ID and History = 0 and ParentName = upper(:ClassParent)
      order by Name
      into :Child do
  begin
    xClassName = Child;
    suspend;
    for select xClassName from KSN$ClassTree(:Child, :RPS_ID) into :xClassName do
      suspend;
  end
end^

/* The walk stops after 1000 steps so that a parent cycle cannot hang the server. */
create procedure KSN$CLASSROOT (xClassName varchar(31), RPS_ID integer)
returns (RootClass varchar(31))
as
declare variable Parent varchar(31);
declare variable Steps integer = 0;
begin
  RootClass = xClassName;
  while (Steps < 1000) do
  begin
    Parent = null;
    select first 1 ParentName from KSN$RPS_OBJ
      where RpsID = :RPS_ID and History = 0 and IsLock = 0 and upper(Name) = upper(:RootClass)
      into :Parent;
    if (Parent is null or Parent = '') then
      leave;
    RootClass = Parent;
    Steps = Steps + 1;
  end
  suspend;
end^

set term ; ^

grant all on KSN$RPS to %%ROLE%;
grant all on KSN$RPS_PROJ to %%ROLE%;
grant all on KSN$RPS_OBJ to %%ROLE%;
grant all on KSN$RPS_ITEM to %%ROLE%;
grant all on KSN$RPS_FUNC to %%ROLE%;
grant execute on procedure KSN$GETCLASSID to %%ROLE%;
grant execute on procedure KSN$ClassTree to %%ROLE%;
grant execute on procedure KSN$CLASSROOT to %%ROLE%;
/* Ids are also taken by the programs themselves. */
grant usage on generator KSN$GEN_RPS to %%ROLE%;
grant usage on generator KSN$GEN_RPS_PROJ to %%ROLE%;

insert into KSN$RPS (ID, Name) values (0, 'MAIN');
!commit;
!EXIT;
