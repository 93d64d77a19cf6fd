/* The system folders, found by the programs through their names in 'SYS'. */
insert into KSN$TableMaster (NAME, TableName) values ('ACCOUNT', '');

set term ^ ;
execute block as
  /* A folder with its base title, named in 'SYS'. */
  declare procedure SysFolder (Title varchar(100), FolderName varchar(31), Parent integer)
    returns (FolderID integer)
  as
  begin
    FolderID = gen_id(gen_obj, 1);
    insert into obj (ID, FG, LINKTO, GID, TITLE) values (:FolderID, 1, 0, :Parent, :Title);
    insert into KSN$ObjName (ObjID, Name, GroupID)
      select :FolderID, :FolderName, ID from KSN$ObjNameGroup where GID = 0 and Name = 'SYS';
  end
  declare variable Folder integer;
  declare variable Books integer;
  declare variable SysData integer;
begin
  execute procedure SysFolder 'System Users', 'USER', 0 returning_values :Folder;
  execute procedure SysFolder 'Accounts', 'ACCOUNT', 0 returning_values :Folder;
  update KSN$GROUP set GROUP_MASTER = 'ACCOUNT' where ID = :Folder;
  execute procedure SysFolder 'Documents', 'DOCUMENT', 0 returning_values :Folder;
  execute procedure SysFolder 'Currency', 'CURRENCY', 0 returning_values :Folder;
  execute procedure SysFolder 'Goods', 'ITEM', 0 returning_values :Folder;
  execute procedure SysFolder 'Customer', 'CUSTOMER', 0 returning_values :Folder;
  execute procedure SysFolder 'Departments', 'DEPARTMENT', 0 returning_values :Folder;
  execute procedure SysFolder 'Reference books', 'REFERENCE_DATA', 0 returning_values :Books;
  execute procedure SysFolder 'System data', 'SYSTEM_DATA', :Books returning_values :SysData;
  execute procedure SysFolder 'User Home', 'USER_HOME', :SysData returning_values :Folder;
  execute procedure SysFolder 'Start Menu', 'START_MENU', :SysData returning_values :Folder;
  execute procedure SysFolder 'Link Databases', 'LINKDATABASE', :SysData returning_values :Folder;
end^
set term ; ^
!commit;
