create table t (a varchar(40));
insert into t values ('x;y');
!commit;
   
	 