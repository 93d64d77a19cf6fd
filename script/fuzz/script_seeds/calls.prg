PRIVATE p := 3
RETURN TWO(ID(p), DOWN(5, {|n| n}))
