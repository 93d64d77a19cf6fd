create table t (a varchar(40));
insert into t values ('a' || '%' || '%SUM% b');
!commit;
create table u (a varchar(40));
insert into u values ('%%select a from t%');
!commit;