/* Reading the object tree: membership, search paths through shortcuts,
   folder trees, the view of an object and the explorer's child folders. */
set term ^ ;

create procedure Object_In_Group (IN_Object integer, IN_Group integer)
returns (lFound smallint)
as
declare variable Cur integer;
declare variable Parent integer;
begin
  lFound = 0;
  if (IN_Group = 0) then
    lFound = 1;
  else
  begin
    Cur = IN_Object;
    while (Cur is not null) do
    begin
      if (Cur = IN_Group) then
      begin
        lFound = 1;
        leave;
      end
      /* The root is its own parent: the walk ends there. */
      if (Cur = 0) then
        leave;
      Parent = null;
      select GID from KSN$OBJ where ID = :Cur into :Parent;
      Cur = Parent;
    end
  end
  suspend;
end^

create procedure GET_SEARCH_PATH (IN_OBJECT integer, IN_GROUP integer)
returns (POS integer, OBJID integer, FROMLINK integer)
as
declare variable LinkTo integer;
declare variable Via integer;
declare variable ViaShortcut integer;
declare variable Found smallint;
begin
  if (IN_OBJECT = IN_GROUP) then
  begin
    LinkTo = null;
    select LinkTo from KSN$OBJ where ID = :IN_OBJECT into :LinkTo;
    POS = 0;
    OBJID = IN_OBJECT;
    FROMLINK = iif(coalesce(LinkTo, 0) = 0, 0, 1);
    suspend;
    exit;
  end
  if (coalesce(IN_OBJECT, 0) = 0) then
    exit;

  /* The parent first, then each shortcut to the object in turn: the first
     of them from which the group is reached gives the path. */
  for select c.Via, c.FromShortcut from (
      select o.GID as Via, 0 as FromShortcut, 0 as Ord from KSN$OBJ o where o.ID = :IN_OBJECT
      union all
      select s.ID, 1, 1 from KSN$OBJ s where s.LinkTo = :IN_OBJECT and s.ID <> :IN_OBJECT) c
    order by c.Ord
    into :Via, :ViaShortcut do
  begin
    Found = 0;
    for select POS, OBJID, FROMLINK from GET_SEARCH_PATH(:Via, :IN_GROUP)
      into :POS, :OBJID, :FROMLINK do
    begin
      POS = POS + 1;
      Found = 1;
      suspend;
    end
    if (Found = 1) then
    begin
      POS = 0;
      OBJID = IN_OBJECT;
      FROMLINK = ViaShortcut;
      suspend;
      exit;
    end
  end
end^

create procedure GET_OBJECT_TREE (GID integer, FG smallint)
returns (ID integer, ObjPOS integer, ObjLevel integer)
as
declare variable Folder integer;
declare variable Child integer;
declare variable SubLevel integer;
declare variable Pos integer;
begin
  Pos = 0;
  for select o.ID from KSN$OBJ o
    where o.GID = :GID and o.FG = 1 and coalesce(o.LinkTo, 0) = 0 and o.ID <> :GID
    order by o.GID, o.FG, o.xDate, o.Number
    into :Folder do
  begin
    if (FG = 1 or FG < 0) then
    begin
      ID = Folder;
      ObjLevel = 0;
      ObjPOS = Pos;
      Pos = Pos + 1;
      suspend;
    end
    if (FG = 0 or FG < 0) then
      for select o.ID from KSN$OBJ o
        where o.GID = :Folder and o.FG = 0 and coalesce(o.LinkTo, 0) = 0
        order by o.GID, o.FG, o.xDate, o.Number
        into :Child do
      begin
        ID = Child;
        ObjLevel = 0;
        ObjPOS = Pos;
        Pos = Pos + 1;
        suspend;
      end
    for select ID, ObjLevel from GET_OBJECT_TREE(:Folder, :FG) into :Child, :SubLevel do
    begin
      ID = Child;
      ObjLevel = SubLevel + 1;
      ObjPOS = Pos;
      Pos = Pos + 1;
      suspend;
    end
  end
end^

create procedure KSN$GetObjView (ID integer)
returns (RealID integer, GID integer, FG integer, ViewID integer, StyleID integer)
as
declare variable LinkTo integer;
declare variable Folder integer;
begin
  select o.GID, o.FG, o.LinkTo from KSN$OBJ o where o.ID = :ID
    into :GID, :FG, :LinkTo;
  if (FG = 1) then
    select g.ViewID, g.STYLEID from KSN$GROUP g where g.ID = :ID
      into :ViewID, :StyleID;
  RealID = ID;
  if (coalesce(LinkTo, 0) <> 0) then
  begin
    RealID = LinkTo;
    select o.GID, o.FG from KSN$OBJ o where o.ID = :RealID into :GID, :FG;
  end
  Folder = iif(FG = 1, RealID, GID);
  if (ViewID is null) then
    select g.ViewID, g.STYLEID from KSN$GROUP g where g.ID = :Folder
      into :ViewID, :StyleID;
  suspend;
end^

create procedure ksn$expand_node (GID integer, LangID integer, Expand_Mode integer)
returns (ID integer, RealID integer, Flags integer, ChildCount integer, RID integer,
  TITLE varchar(200), Group_Master varchar(31))
as
declare variable Parent integer;
declare variable AccName varchar(20);
declare variable AccRID integer;
begin
  Parent = GID;
  select o.RealID from KSN$OBJ o where o.ID = :GID into :Parent;
  for select o.ID, o.RealID, coalesce(t.Title, ''), g.Flags, g.ChildCount, g.GROUP_MASTER
    from KSN$OBJ o
      left join KSN$TRANSLATE t on t.OBJID = o.ID and t.LANGID = :LangID
      left join KSN$GROUP g on g.ID = o.RealID
    where o.GID = :Parent and o.FG = 1 and o.ID <> :Parent
    into :ID, :RealID, :TITLE, :Flags, :ChildCount, :Group_Master do
  begin
    RID = null;
    if (Group_Master = 'ACCOUNT') then
    begin
      AccRID = null;
      select a.Name, a.RID from ACCOUNT a where a.ID = :RealID into :AccName, :AccRID;
      if (AccRID is not null) then
      begin
        RID = AccRID;
        if (Expand_Mode = 1) then
          TITLE = AccName;
        else
          TITLE = AccName || ',' || TITLE;
      end
    end
    suspend;
  end
end^

set term ; ^
!commit;

grant execute on procedure Object_In_Group to %%ROLE%;
grant execute on procedure GET_SEARCH_PATH to %%ROLE%;
grant execute on procedure GET_OBJECT_TREE to %%ROLE%;
grant execute on procedure KSN$GetObjView to %%ROLE%;
grant execute on procedure ksn$expand_node to %%ROLE%;
!commit;
