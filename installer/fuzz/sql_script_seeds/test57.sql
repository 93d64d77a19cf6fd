create table t (a integer);
insert into t values (41);
!commit;
insert into t values (%%select max(a) + 1 from t%);
insert into t values (%%SELECT max(a) + 1 from t%);
!commit;