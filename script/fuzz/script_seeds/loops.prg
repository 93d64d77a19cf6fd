LOCAL i, s := 0
FOR i := 1 TO 10 STEP 2
  s := s + i
NEXT
DO WHILE s > 0
  s := s - 7
ENDDO
RETURN s
