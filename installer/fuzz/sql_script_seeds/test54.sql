create table t (a integer);
insert into t values (1);
!commit;
insert into t values (2);
!EXIT;
insert into t values (3);