/* Domains shared by both scripts and the two general exceptions.
   The installation chooses the amount, quantity and timestamp types. */
create domain KSN$DM_TABLE_NAME as VARCHAR(31) CHARACTER SET UNICODE_FSS COLLATE UNICODE_FSS;
create domain KSN$DM_FIELD_NAME as VARCHAR(31) CHARACTER SET UNICODE_FSS COLLATE UNICODE_FSS;
create domain KSN$DM_GENERATOR_NAME as VARCHAR(31) CHARACTER SET UNICODE_FSS COLLATE UNICODE_FSS;
create domain KSN$DM_BOOL as smallint default 0 not null check (value = 0 or value = 1);
create domain KSN$DM_ID as integer;
create domain KSN$DM_FILTER_ID as integer;
create domain KSN$DM_FLAGS as integer;
create domain KSN$DM_TITLE as varchar (100) %%COLLATE%;
create domain KSN$DM_NAME as varchar (31);
create domain KSN$DM_NUMBER as varchar (20) %%COLLATE%;
create domain KSN$DM_CLASS as varchar (31);
create domain KSN$DM_AMOUNT as %%SUM%;
create domain KSN$DM_QTY as %%QTY%;
create domain KSN$DM_TIMESTAMP as %%TIMESTAMP%;
create domain KSN$DM_DATE as %%DATE%;
create domain KSN$DM_GUID as varchar (40) not null;
create domain KSN$DM_LANG_NAME as char(3);
create domain KSN$DM_I_PWD as varchar (32);

create exception EX_MODI 'modify it';
create exception KSN$EX_READONLY 'Read Only.';
/* The server checks the use of an exception even when a procedure or a
   trigger raises it for the user. */
grant usage on exception EX_MODI to public;
grant usage on exception KSN$EX_READONLY to public;
!commit;
