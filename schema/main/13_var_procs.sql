/* Variables, titles, names and the table check. */
set term ^ ;

/* A missing key means the current user, or GUEST for a login without a user row. */
create procedure KSN$SetVar (OwnerID integer, KeyID integer, VarName varchar(31), ObjID integer,
  xType char(1), xData varchar(40), Number integer)
as
declare variable UpName varchar(31);
begin
  if (KeyID is null) then
  begin
    select ID from KSN$USER where Name = upper(USER) into :KeyID;
    if (KeyID is null) then
      select ID from KSN$USER where Name = 'GUEST' into :KeyID;
  end
  if (xData is null) then xData = '';
  if (ObjID is null) then ObjID = 0;
  UpName = upper(VarName);
  if (exists (select OwnerID from KSN$VAR where OwnerID = :OwnerID and KeyID = :KeyID
      and UpVarName = :UpName and Number = :Number)) then
  begin
    if (xData = '' and ObjID = 0) then
      delete from KSN$VAR where OwnerID = :OwnerID and KeyID = :KeyID and UpVarName = :UpName;
    else
    begin
      if (Number = 0) then
        delete from KSN$VAR where OwnerID = :OwnerID and KeyID = :KeyID and UpVarName = :UpName
          and Number > 0;
      update KSN$VAR set ObjID = :ObjID, xType = :xType, xData = :xData
        where OwnerID = :OwnerID and KeyID = :KeyID and UpVarName = :UpName and Number = :Number;
    end
  end
  else
    insert into KSN$VAR (OwnerID, KeyID, VarName, UpVarName, Number, xType, xData, ObjID)
      values (:OwnerID, :KeyID, :VarName, :UpName, :Number, :xType, :xData, :ObjID);
end^

/* The value of the user, else of every user, else the same under DefOwner. */
create procedure KSN$GetVar (OwnerID integer, InKeyID integer, VarName varchar(31), DefOwner integer)
returns (OutKeyID integer, ObjID integer, xType char(1), xData varchar(40), Number integer)
as
declare variable Found integer = 0;
declare variable Step integer = 1;
declare variable LookOwner integer;
declare variable LookKey integer;
begin
  if (InKeyID is null) then
  begin
    select ID from KSN$USER where Name = upper(USER) into :InKeyID;
    if (InKeyID is null) then
      select ID from KSN$USER where Name = 'GUEST' into :InKeyID;
  end
  while (Step <= 4 and Found = 0) do
  begin
    LookOwner = iif(Step <= 2, OwnerID, DefOwner);
    LookKey = iif(Step = 1 or Step = 3, InKeyID, 0);
    if (Step <= 2 or coalesce(DefOwner, 0) <> 0) then
      for select KeyID, ObjID, xType, xData, Number from KSN$VAR
          where OwnerID = :LookOwner and KeyID = :LookKey and UpVarName = upper(:VarName)
          order by Number
          into :OutKeyID, :ObjID, :xType, :xData, :Number do
      begin
        Found = 1;
        suspend;
      end
    Step = Step + 1;
  end
  if (Found = 0) then
  begin
    OutKeyID = 0;
    ObjID = 0;
    Number = 0;
    xType = ' ';
    xData = null;
    suspend;
  end
end^

create procedure KSN$UPDATE_TRANSLATE (ObjID integer, LangID integer, Title varchar(100))
as
begin
  update KSN$TRANSLATE set Title = :Title where OBJID = :ObjID and LANGID = :LangID;
  if (row_count = 0) then
    insert into KSN$TRANSLATE (OBJID, LANGID, Title) values (:ObjID, :LangID, :Title);
end^

create procedure KSN$UPDATE_OBJNAME (ObjID integer, NAME varchar(31), GroupID integer)
as
begin
  if (GroupID is null) then GroupID = 0;
  if (NAME is null or NAME = '') then
    delete from KSN$ObjName where ObjID = :ObjID and GroupID = :GroupID;
  else
  begin
    update KSN$ObjName set Name = :NAME where ObjID = :ObjID and GroupID = :GroupID;
    if (row_count = 0) then
      insert into KSN$ObjName (ObjID, Name, GroupID) values (:ObjID, :NAME, :GroupID);
  end
end^

/* Checks that the role columns of a registered table name real columns.
   Flags: 1 error, 2 not registered, 4 view, 8 detail table, 16 used by a master. */
create procedure KSN$TableTest (TableName varchar(31))
returns (Flags integer, TESTRESULT varchar(600))
as
declare variable RelName varchar(31);
declare variable FldID varchar(31);
declare variable FldGID varchar(31);
declare variable FldFlags varchar(31);
declare variable FldDate varchar(31);
declare variable FldNumber varchar(31);
declare variable FldItem varchar(31);
begin
  Flags = 0;
  TESTRESULT = '';
  RelName = upper(TableName);
  if (not exists (select TableName from KSN$TABLE where TableName = :RelName)) then
  begin
    Flags = 2;
    TESTRESULT = 'Table not registered#';
    suspend;
    exit;
  end
  select FIELD_ID, FIELD_GID, FIELD_FLAGS, FIELD_DATE, FIELD_NUMBER, FIELD_ITEMID
    from KSN$TABLE where TableName = :RelName
    into :FldID, :FldGID, :FldFlags, :FldDate, :FldNumber, :FldItem;
  if (exists (select NAME from KSN$TableMaster where TableName = :RelName)) then
    Flags = bin_or(Flags, 16);
  if (exists (select TableName from KSN$TableTree where TableName = :RelName and ParentName <> '')) then
    Flags = bin_or(Flags, 8);
  if (not exists (select rdb$relation_name from rdb$relations where rdb$relation_name = :RelName)) then
  begin
    Flags = bin_or(Flags, 1);
    TESTRESULT = TESTRESULT || 'Table not found#';
    suspend;
    exit;
  end
  if (exists (select rdb$relation_name from rdb$relations where rdb$relation_name = :RelName
      and rdb$view_blr is not null)) then
    Flags = bin_or(Flags, 4);
  if (bin_and(Flags, 16) <> 0) then
  begin
    if (FldID = '') then
      TESTRESULT = TESTRESULT || 'ID not assigned#';
    if (not exists (select rdb$field_name from rdb$relation_fields where rdb$relation_name = :RelName
        and rdb$field_name = upper(:FldID))) then
      TESTRESULT = TESTRESULT || 'ID not fount#';
    if (FldGID = '') then
      TESTRESULT = TESTRESULT || 'GID not assigned#';
    if (not exists (select rdb$field_name from rdb$relation_fields where rdb$relation_name = :RelName
        and rdb$field_name = upper(:FldGID))) then
      TESTRESULT = TESTRESULT || 'GID not fount#';
    if (coalesce(FldFlags, '') <> '' and not exists (select rdb$field_name from rdb$relation_fields
        where rdb$relation_name = :RelName and rdb$field_name = upper(:FldFlags))) then
      TESTRESULT = TESTRESULT || 'FLAGS not fount#';
    if (coalesce(FldDate, '') <> '' and not exists (select rdb$field_name from rdb$relation_fields
        where rdb$relation_name = :RelName and rdb$field_name = upper(:FldDate))) then
      TESTRESULT = TESTRESULT || 'DATE not fount#';
    if (coalesce(FldNumber, '') <> '' and not exists (select rdb$field_name from rdb$relation_fields
        where rdb$relation_name = :RelName and rdb$field_name = upper(:FldNumber))) then
      TESTRESULT = TESTRESULT || 'NUMBER not fount#';
  end
  if (bin_and(Flags, 8) <> 0) then
  begin
    if (FldItem = '') then
      TESTRESULT = TESTRESULT || 'ITEMID not assigned#';
    if (not exists (select rdb$field_name from rdb$relation_fields where rdb$relation_name = :RelName
        and rdb$field_name = upper(:FldItem))) then
      TESTRESULT = TESTRESULT || 'ITEMID not fount#';
  end
  if (TESTRESULT <> '') then
    Flags = bin_or(Flags, 1);
  suspend;
end^

set term ; ^
!commit;

grant execute on procedure KSN$SetVar to %%ROLE%;
grant execute on procedure KSN$GetVar to %%ROLE%;
grant execute on procedure KSN$UPDATE_TRANSLATE to %%ROLE%;
grant execute on procedure KSN$UPDATE_OBJNAME to %%ROLE%;
grant execute on procedure KSN$TableTest to %%ROLE%;
!commit;
