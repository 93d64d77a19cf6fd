-- a; b
select 1 /* ; */;x;