set
term	^ ;a^