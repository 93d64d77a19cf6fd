/* Server-side helper functions. They are stored functions, so the server needs
   no external library. A NULL argument counts as 0 throughout. */
set term ^ ;

/* Must not call the built-in round: this function shadows it. */
create function round (Val double precision, Places smallint) returns double precision
as
declare variable Scale double precision;
begin
  Scale = power(10, coalesce(Places, 0));
  return sign(coalesce(Val, 0)) * floor(abs(coalesce(Val, 0)) * Scale + 0.5) / Scale;
end^

create function IIF_FLOAT (Val1 double precision, Val2 double precision, Cond integer)
returns double precision
as
begin
  if (coalesce(Cond, 0) <> 0) then
    return coalesce(Val1, 0);
  return coalesce(Val2, 0);
end^

create function IIF_INT (Cond integer, Val1 integer, Val2 integer) returns integer
as
begin
  if (coalesce(Cond, 0) <> 0) then
    return coalesce(Val1, 0);
  return coalesce(Val2, 0);
end^

create function BIT_AND (Val1 integer, Val2 integer) returns integer
as
begin
  return bin_and(coalesce(Val1, 0), coalesce(Val2, 0));
end^

create function BIT_OR (Val1 integer, Val2 integer) returns integer
as
begin
  return bin_or(coalesce(Val1, 0), coalesce(Val2, 0));
end^

create function bit_NOT (Val integer) returns integer
as
begin
  return bin_not(coalesce(Val, 0));
end^

create function MONITOR (Msg varchar(500)) returns integer
as
begin
  return 0;
end^

create function NVLI (Val integer) returns integer
as
begin
  return coalesce(Val, 0);
end^

set term ; ^

grant execute on function round to public;
grant execute on function IIF_FLOAT to public;
grant execute on function IIF_INT to public;
grant execute on function BIT_AND to public;
grant execute on function BIT_OR to public;
grant execute on function bit_NOT to public;
grant execute on function MONITOR to public;
grant execute on function NVLI to public;
!commit;
