/* Folder columns that refer to the table configuration. */
alter table KSN$GROUP add GROUP_MASTER KSN$DM_NAME;
alter table KSN$GROUP add constraint FK_KSN$GROUP_MASTER foreign key (GROUP_MASTER) references KSN$TABLEMASTER (NAME);
alter table KSN$GROUP add ViewID KSN$DM_ID;
alter table KSN$GROUP add constraint FK_KSN$GROUP_VIEW foreign key (ViewID) references KSN$TableView (ViewID);
alter table KSN$GROUP add STYLEID KSN$DM_ID;
alter table KSN$GROUP add constraint FK_KSN$GROUP_StyleRef foreign key (STYLEID) references KSN$TABLESTYLE (ID);
!commit;
