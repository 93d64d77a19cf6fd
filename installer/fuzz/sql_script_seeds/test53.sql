set term ^ ;
execute block as begin
execute statement 'create userx U password ''secret''';
end^