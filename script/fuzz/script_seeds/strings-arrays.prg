LOCAL a := {1, 'two', {3}, .T., NIL}
LOCAL t := 'x' + STR(LEN(a))
AADD(a, t)
RETURN a[3][1] + LEN(a)
