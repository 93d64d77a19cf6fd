create role R1;
create role R2;
create table t (a integer);
grant select on t to %%ROLE%;
grant update on t to %%ADMIN%;
!commit;