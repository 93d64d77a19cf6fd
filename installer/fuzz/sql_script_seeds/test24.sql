a; ;
 -- note
;b;