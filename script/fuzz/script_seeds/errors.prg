LOCAL a := {1, 2}
RETURN a[5] + UNKNOWNFUNC(1, , 3) + "unterminated
