/* Reports with their stored results. */
insert into obj (ID, FG, LINKTO, GID, TITLE) values (0, 1, 0, 0, 'Reports');
insert into KSN$ObjName (ObjID, Name, GroupID) select max(o.ID), 'REPORT',
  (select ID from KSN$ObjNameGroup where GID = 0 and Name = 'SYS') from KSN$OBJ o;

create table KSN$REPORT (
  ID KSN$DM_ID not null,
  GID KSN$DM_ID not null,
  FilterID KSN$DM_FILTER_ID,
  PrintClass KSN$DM_CLASS not null,
  constraint PK_KSN$REPORT primary key (ID),
  constraint FK_KSN$Report_ID foreign key (ID) references KSN$OBJ (ID),
  constraint FK_KSN$Report_GID foreign key (GID) references KSN$GROUP (ID),
  constraint FK_KSN$Report_Filer foreign key (FilterID) references KSN$FILTER (ID)
);

create table KSN$REPORT_STORED (
  ReportID KSN$DM_ID not null,
  ItemID KSN$DM_ID not null,
  Title KSN$DM_TITLE not null,
  Presentation blob,
  UsName KSN$DM_NAME default USER,
  UsDate %%TIMESTAMP% default 'now' not null,
  StoredFilter blob SUB_TYPE TEXT,
  constraint PK_KSN$Report_Stored primary key (ReportID, ItemID),
  constraint FK_KSN$REPORT_STORED foreign key (ReportID) references KSN$REPORT (ID) on delete cascade
);

create view ksn$vl_report (ID, GID, FILTERID, TITLE, PrintClass, LANGID) as
select r.ID, r.GID, r.FilterID, t.Title, r.PrintClass, l.ID
from KSN$REPORT r
  cross join KSN$LANGUAGE l
  left join KSN$TRANSLATE t on t.OBJID = r.ID and t.LANGID = l.ID;

set term ^ ;

create trigger ksn$$vl_report$ai for ksn$vl_report active after insert position 0 as
declare variable NewID integer;
begin
  NewID = new.ID;
  if (NewID is null or NewID = 0) then
    NewID = gen_id(gen_obj, 1);
  insert into KSN$REPORT (ID, GID, FilterID, PrintClass)
    values (:NewID, new.GID, new.FILTERID, new.PrintClass);
  execute procedure KSN$UPDATE_TRANSLATE :NewID, new.LANGID, new.TITLE;
end^

create trigger ksn$$vl_report$au for ksn$vl_report active after update position 0 as
begin
  execute procedure KSN$UPDATE_TRANSLATE old.ID, new.LANGID, new.TITLE;
  update KSN$REPORT set GID = new.GID, FilterID = new.FILTERID, PrintClass = new.PrintClass
    where ID = old.ID;
end^

create trigger ksn$$vl_report$ad for ksn$vl_report active after delete position 0 as
begin
  delete from KSN$REPORT where ID = old.ID;
end^

set term ; ^
!commit;

grant all on KSN$REPORT to %%ROLE%;
grant all on KSN$REPORT_STORED to %%ROLE%;
grant all on ksn$vl_report to %%ROLE%;
!commit;
