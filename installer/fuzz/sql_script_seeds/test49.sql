create table t (a integer);
!connect;
insert into t values (1);
!commit;