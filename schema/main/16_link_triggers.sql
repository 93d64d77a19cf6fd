/* Time-bounded links. "The same link" is the same type, source and direction,
   main rows only. A main row of an auto-ending type ends where the next one starts. */
set term ^ ;

create trigger KSN$ASSIGNMENT$BI for KSN$ASSIGNMENT active before insert position 0 as
declare variable AutoTerm smallint;
begin
  if (new.ID is null or new.ID = 0) then
    new.ID = gen_id(ksn$gen_link, 1);
  if (new.CASCADE_ID is null) then new.CASCADE_ID = 0;
  if (new.VECTOR_OBJ is null) then new.VECTOR_OBJ = 0;
  select AUTO_TERM from KSN$LinkType where ID = new.LINK_TYPE into :AutoTerm;
  if (new.CASCADE_ID <> 0 or coalesce(AutoTerm, 0) = 0) then
    new.KSN$INTERNAL = new.ID;
  else
    new.KSN$INTERNAL = 0;
  if (new.KSN$INTERNAL = 0) then
    new.TO_DATE = (select min(FROM_DATE) from KSN$ASSIGNMENT where LINK_TYPE = new.LINK_TYPE
      and FROM_OBJ = new.FROM_OBJ and VECTOR_OBJ = new.VECTOR_OBJ and CASCADE_ID = 0
      and FROM_DATE > new.FROM_DATE);
end^

create trigger KSN$ASSIGNMENT$BU for KSN$ASSIGNMENT active before update position 0 as
declare variable AutoTerm smallint;
begin
  if (new.CASCADE_ID is null) then new.CASCADE_ID = 0;
  if (new.VECTOR_OBJ is null) then new.VECTOR_OBJ = 0;
  select AUTO_TERM from KSN$LinkType where ID = new.LINK_TYPE into :AutoTerm;
  if (new.CASCADE_ID <> 0 or coalesce(AutoTerm, 0) = 0) then
    new.KSN$INTERNAL = new.ID;
  else
    new.KSN$INTERNAL = 0;
  /* The row itself is left out: its old start may lie after its new one. */
  if (new.KSN$INTERNAL = 0) then
    new.TO_DATE = (select min(FROM_DATE) from KSN$ASSIGNMENT where LINK_TYPE = new.LINK_TYPE
      and FROM_OBJ = new.FROM_OBJ and VECTOR_OBJ = new.VECTOR_OBJ and CASCADE_ID = 0
      and FROM_DATE > new.FROM_DATE and ID <> new.ID);
end^

create trigger KSN$ASSIGNMENT$AI for KSN$ASSIGNMENT active after insert position 0 as
declare variable CascadeLink smallint;
declare variable aType integer;
declare variable aVector integer;
declare variable aTo integer;
declare variable aParam integer;
declare variable aAmount double precision;
declare variable aFrom %%TIMESTAMP%;
declare variable aUntil %%TIMESTAMP%;
begin
  if (new.CASCADE_ID = 0 and new.KSN$INTERNAL = 0) then
    update KSN$ASSIGNMENT set TO_DATE = new.FROM_DATE
      where LINK_TYPE = new.LINK_TYPE and FROM_OBJ = new.FROM_OBJ and VECTOR_OBJ = new.VECTOR_OBJ
        and CASCADE_ID = 0 and ID <> new.ID
        and FROM_DATE = (select max(FROM_DATE) from KSN$ASSIGNMENT where LINK_TYPE = new.LINK_TYPE
          and FROM_OBJ = new.FROM_OBJ and VECTOR_OBJ = new.VECTOR_OBJ and CASCADE_ID = 0
          and FROM_DATE < new.FROM_DATE);
  select CASCADE_LINK from KSN$LinkType where ID = new.LINK_TYPE into :CascadeLink;
  if (CascadeLink = 1) then
    for select a.LINK_TYPE, a.VECTOR_OBJ, a.TO_OBJ, a.PARAM_OBJ, a.AMOUNT, a.FROM_DATE, a.TO_DATE
        from KSN$ASSIGNMENT a join KSN$LinkType t on t.ID = a.LINK_TYPE
        where a.FROM_OBJ = new.LINK_TYPE and a.TO_OBJ = new.TO_OBJ and t.CASCADE_LINK = 0
          and (a.TO_DATE is null or a.TO_DATE > new.FROM_DATE)
        into :aType, :aVector, :aTo, :aParam, :aAmount, :aFrom, :aUntil do
    begin
      if (aFrom < new.FROM_DATE) then
        aFrom = new.FROM_DATE;
      if (new.TO_DATE is not null and (aUntil is null or new.TO_DATE < aUntil)) then
        aUntil = new.TO_DATE;
      if (aUntil is null or aUntil > aFrom) then
        insert into KSN$ASSIGNMENT (LINK_TYPE, CASCADE_ID, FROM_OBJ, VECTOR_OBJ, TO_OBJ, PARAM_OBJ,
            FROM_DATE, TO_DATE, AMOUNT)
          values (:aType, new.ID, new.FROM_OBJ, :aVector, :aTo, :aParam, :aFrom, :aUntil, :aAmount);
    end
end^

create trigger KSN$ASSIGNMENT$AU for KSN$ASSIGNMENT active after update position 0 as
begin
  if (new.FROM_DATE <> old.FROM_DATE and new.KSN$INTERNAL = 0 and new.CASCADE_ID = 0) then
  begin
    update KSN$ASSIGNMENT set TO_DATE = new.FROM_DATE
      where LINK_TYPE = new.LINK_TYPE and FROM_OBJ = new.FROM_OBJ and VECTOR_OBJ = new.VECTOR_OBJ
        and CASCADE_ID = 0 and ID <> new.ID
        and FROM_DATE = (select max(FROM_DATE) from KSN$ASSIGNMENT where LINK_TYPE = new.LINK_TYPE
          and FROM_OBJ = new.FROM_OBJ and VECTOR_OBJ = new.VECTOR_OBJ and CASCADE_ID = 0
          and FROM_DATE < new.FROM_DATE and ID <> new.ID);
    update KSN$ASSIGNMENT a set TO_DATE = (select min(FROM_DATE) from KSN$ASSIGNMENT
        where LINK_TYPE = old.LINK_TYPE and FROM_OBJ = old.FROM_OBJ and VECTOR_OBJ = old.VECTOR_OBJ
          and CASCADE_ID = 0 and FROM_DATE > a.FROM_DATE)
      where LINK_TYPE = old.LINK_TYPE and FROM_OBJ = old.FROM_OBJ and VECTOR_OBJ = old.VECTOR_OBJ
        and CASCADE_ID = 0 and ID <> new.ID
        and FROM_DATE = (select max(FROM_DATE) from KSN$ASSIGNMENT where LINK_TYPE = old.LINK_TYPE
          and FROM_OBJ = old.FROM_OBJ and VECTOR_OBJ = old.VECTOR_OBJ and CASCADE_ID = 0
          and FROM_DATE < old.FROM_DATE and ID <> new.ID);
  end
end^

/* Only a main row of an auto-ending type leaves a gap to close: other rows
   keep the ends they were given. */
create trigger KSN$ASSIGNMENT$AD for KSN$ASSIGNMENT active after delete position 0 as
begin
  if (old.KSN$INTERNAL = 0 and old.CASCADE_ID = 0) then
    update KSN$ASSIGNMENT a set TO_DATE = (select min(FROM_DATE) from KSN$ASSIGNMENT
        where LINK_TYPE = old.LINK_TYPE and FROM_OBJ = old.FROM_OBJ and VECTOR_OBJ = old.VECTOR_OBJ
          and CASCADE_ID = 0 and FROM_DATE > a.FROM_DATE)
      where LINK_TYPE = old.LINK_TYPE and FROM_OBJ = old.FROM_OBJ and VECTOR_OBJ = old.VECTOR_OBJ
        and CASCADE_ID = 0
        and FROM_DATE = (select max(FROM_DATE) from KSN$ASSIGNMENT where LINK_TYPE = old.LINK_TYPE
          and FROM_OBJ = old.FROM_OBJ and VECTOR_OBJ = old.VECTOR_OBJ and CASCADE_ID = 0
          and FROM_DATE < old.FROM_DATE);
  delete from KSN$ASSIGNMENT where CASCADE_ID = old.ID and CASCADE_ID <> 0;
end^

create trigger KSN$VL_linkType$AI for KSN$VL_linkType active after insert position 0 as
declare variable NewID integer;
begin
  NewID = new.ID;
  if (NewID is null or NewID = 0) then
    NewID = gen_id(gen_obj, 1);
  insert into KSN$LinkType (ID, CASCADE_LINK, ADDITION_TAG, AUTO_TERM, GID)
    values (:NewID, coalesce(new.CASCADE_LINK, 0), new.ADDITION_TAG, coalesce(new.AUTO_TERM, 0), new.GID);
  execute procedure KSN$UPDATE_TRANSLATE :NewID, new.LangID, new.TITLE;
end^

create trigger KSN$VL_linkType$AU for KSN$VL_linkType active after update position 0 as
begin
  execute procedure KSN$UPDATE_TRANSLATE old.ID, new.LangID, new.TITLE;
  update KSN$LinkType set GID = new.GID, CASCADE_LINK = coalesce(new.CASCADE_LINK, 0),
    AUTO_TERM = coalesce(new.AUTO_TERM, 0), ADDITION_TAG = new.ADDITION_TAG where ID = old.ID;
end^

create trigger KSN$VL_linkType$AD for KSN$VL_linkType active after delete position 0 as
begin
  delete from KSN$LinkType where ID = old.ID;
end^

set term ; ^
!commit;
