LOCAL x := 5
IF x > 3 .AND. x <= 5
  x := x * 2
ELSEIF x = 2
  x := 0
ELSE
  x := -1
ENDIF
DO CASE
CASE x == 10
  RETURN 'ten'
OTHERWISE
  RETURN IIF(x > 0, 'pos', 'neg')
ENDCASE
