LOCAL b := {|x, y| x * y}
RETURN RUN(b, 6, 7) + EVAL({|n| n + 1}, 1)
