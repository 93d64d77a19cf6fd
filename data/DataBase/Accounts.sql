/* The account page: the explorer shows the name, the description and the
   month's balance of an account of the chart. A view of the master ACCOUNT
   with the page as its one view class goes on the Accounts folder; accounts
   made below it take the folder's view. */
set term ^ ;
execute block as
declare variable ViewID integer;
declare variable ClassID integer;
begin
  ViewID = gen_id(KSN$GEN_SYSTEM, 1);
  insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, ViewGUID)
    values (:ViewID, 0, 'ACCOUNT', '{D5FBFD35-E042-4590-8358-060BA60DFE2D}');
  insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE)
    values ('KSN$TABLEVIEW', :ViewID, 0, 'Accounts');
  ClassID = gen_id(KSN$GEN_SYSTEM, 1);
  insert into KSN$TABLEVIEW_CLASS (ID, ViewID, ItemPos, ClassMode, ClassGUID)
    values (:ClassID, :ViewID, 1, 'G', '{217A61A1-107C-4FC7-A301-4041614F59FA}');
  insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE, EXTRA1)
    values ('KSN$TABLEVIEW_CLASS', :ClassID, 0, 'Account', 'SysFrameAccount');
  update KSN$GROUP set ViewID = :ViewID
    where ID = (select n.ObjID from KSN$ObjName n join KSN$ObjNameGroup g on g.ID = n.GroupID
      where g.GID = 0 and g.Name = 'SYS' and n.Name = 'ACCOUNT');
end^
set term ; ^
