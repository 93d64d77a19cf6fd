PRIVATE d := 3
LOCAL r := NONE() + NONE(1, , d)
RETURN r + IF(d > 0, ID(NONE()), 0)
