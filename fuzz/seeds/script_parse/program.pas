uses A;
const N = 10; S = 'x''y'#13#10;
type TArr = array of Integer; TE = (a, b, c);
var i, j: Integer; v: Variant; m: array[0..2, 1..3] of String; sl: TStringList;
function Fact(n: Integer; const k: Integer = 1): Integer; forward;
procedure P(var a: Integer; out b: String; const c: array of Variant);
var t: Integer;
  procedure Inner; begin t := t + a; end;
begin t := 0; Inner; a := t; b := 'b'; end;
function Fact(n: Integer; const k: Integer = 1): Integer;
begin if n <= 1 then Result := k else Result := n * Fact(n - 1, k); end;
begin
  { block } (* old *) // line
  for i := 1 to N do case i mod 3 of 0: Inc(j); 1, 2: Dec(j, 2) else j := 0 end;
  while j < 5 do begin Inc(j); if j = 3 then Continue; end;
  repeat Dec(j) until j <= 0;
  try v := VarArrayCreate([0, 2], varVariant); v[1] := [1, 2..4];
  except on E: Exception do v := E.Message; end;
  try P(i, S, [1, 'a', nil]) finally v := Null end;
  with sl do v := 1;
  if (i in [1..5]) and not (j > 2) or (i xor j = 0) then Exit;
  v := Fact(5) div 2 mod 3 shl 1 shr 1 + 1.5e3 / $FF - Ord('я') + Length(m[0, 1]);
  raise Exception.Create('x');
end.
