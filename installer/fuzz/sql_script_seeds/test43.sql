set term ^ ;
create table t (a integer)^
