LOCAL a := 1, b := 2.5
RETURN a + b * 3 - 4 / 2 % 3
