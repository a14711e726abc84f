# Wraps the text file IN as a C++ raw string literal in OUT (for #include).
file(READ "${IN}" text)
file(WRITE "${OUT}" "R\"EMBEDDED(${text})EMBEDDED\"\n")
