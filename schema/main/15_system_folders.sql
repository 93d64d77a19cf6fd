/* The system folders, found by the programs through their names in 'SYS'. */
insert into KSN$TableMaster (NAME, TableName) values ('ACCOUNT', '');

insert into obj (ID, FG, LINKTO, GID, TITLE) values (0, 1, 0, 0, 'System Users');
insert into KSN$ObjName (ObjID, Name, GroupID) select max(o.ID), 'USER',
  (select ID from KSN$ObjNameGroup where GID = 0 and Name = 'SYS') from KSN$OBJ o;
insert into obj (ID, FG, LINKTO, GID, TITLE) values (0, 1, 0, 0, 'Accounts');
insert into KSN$ObjName (ObjID, Name, GroupID) select max(o.ID), 'ACCOUNT',
  (select ID from KSN$ObjNameGroup where GID = 0 and Name = 'SYS') from KSN$OBJ o;
update KSN$GROUP set GROUP_MASTER = 'ACCOUNT' where ID = (select max(ID) from KSN$OBJ);
insert into obj (ID, FG, LINKTO, GID, TITLE) values (0, 1, 0, 0, 'Documents');
insert into KSN$ObjName (ObjID, Name, GroupID) select max(o.ID), 'DOCUMENT',
  (select ID from KSN$ObjNameGroup where GID = 0 and Name = 'SYS') from KSN$OBJ o;
insert into obj (ID, FG, LINKTO, GID, TITLE) values (0, 1, 0, 0, 'Currency');
insert into KSN$ObjName (ObjID, Name, GroupID) select max(o.ID), 'CURRENCY',
  (select ID from KSN$ObjNameGroup where GID = 0 and Name = 'SYS') from KSN$OBJ o;
insert into obj (ID, FG, LINKTO, GID, TITLE) values (0, 1, 0, 0, 'Goods');
insert into KSN$ObjName (ObjID, Name, GroupID) select max(o.ID), 'ITEM',
  (select ID from KSN$ObjNameGroup where GID = 0 and Name = 'SYS') from KSN$OBJ o;
insert into obj (ID, FG, LINKTO, GID, TITLE) values (0, 1, 0, 0, 'Customer');
insert into KSN$ObjName (ObjID, Name, GroupID) select max(o.ID), 'CUSTOMER',
  (select ID from KSN$ObjNameGroup where GID = 0 and Name = 'SYS') from KSN$OBJ o;
insert into obj (ID, FG, LINKTO, GID, TITLE) values (0, 1, 0, 0, 'Departments');
insert into KSN$ObjName (ObjID, Name, GroupID) select max(o.ID), 'DEPARTMENT',
  (select ID from KSN$ObjNameGroup where GID = 0 and Name = 'SYS') from KSN$OBJ o;
insert into obj (ID, FG, LINKTO, GID, TITLE) values (0, 1, 0, 0, 'Reference books');
insert into KSN$ObjName (ObjID, Name, GroupID) select max(o.ID), 'REFERENCE_DATA',
  (select ID from KSN$ObjNameGroup where GID = 0 and Name = 'SYS') from KSN$OBJ o;
insert into obj (ID, FG, LINKTO, GID, TITLE) values (0, 1, 0, (select max(ID) from KSN$OBJ), 'System data');
insert into KSN$ObjName (ObjID, Name, GroupID) select max(o.ID), 'SYSTEM_DATA',
  (select ID from KSN$ObjNameGroup where GID = 0 and Name = 'SYS') from KSN$OBJ o;
insert into obj (ID, FG, LINKTO, GID, TITLE) values (0, 1, 0, (select max(ID) from KSN$OBJ), 'User Home');
insert into KSN$ObjName (ObjID, Name, GroupID) select max(o.ID), 'USER_HOME',
  (select ID from KSN$ObjNameGroup where GID = 0 and Name = 'SYS') from KSN$OBJ o;
/* The highest parent present now is 'System data'. */
insert into obj (ID, FG, LINKTO, GID, TITLE) values (0, 1, 0, (select max(GID) from KSN$OBJ), 'Start Menu');
insert into KSN$ObjName (ObjID, Name, GroupID) select max(o.ID), 'START_MENU',
  (select ID from KSN$ObjNameGroup where GID = 0 and Name = 'SYS') from KSN$OBJ o;
insert into obj (ID, FG, LINKTO, GID, TITLE) values (0, 1, 0, (select max(GID) from KSN$OBJ), 'Link Databases');
insert into KSN$ObjName (ObjID, Name, GroupID) select max(o.ID), 'LINKDATABASE',
  (select ID from KSN$ObjNameGroup where GID = 0 and Name = 'SYS') from KSN$OBJ o;
!commit;
