set term ^ ;
create x as begin y; end^
set term ; ^
z;