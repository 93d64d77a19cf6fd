a;
/* end */
