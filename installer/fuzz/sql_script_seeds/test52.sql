create table t (a integer);
insert into nosuch values (1);
insert into t values (1);