a;  
  	