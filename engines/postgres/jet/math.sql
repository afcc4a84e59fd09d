-- Exp, Log (natural), Atn, Sin, Cos, Tan and Partition on numbers; Sqr is
-- with the numbers. What Jet refuses stops the statement.

CREATE OR REPLACE FUNCTION pellmor.exp(v double precision) RETURNS double precision
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE WHEN v <= 709.782712893384 THEN exp(v)
  WHEN v IS NOT NULL THEN pellmor._refuse('Exp', 'the result for ' || pellmor._text(v) || ' is beyond a Double')::double precision END;
--
CREATE OR REPLACE FUNCTION pellmor.log(v double precision) RETURNS double precision
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE WHEN v > 0 THEN ln(v)
  WHEN v IS NOT NULL THEN pellmor._refuse('Log', 'the number must be greater than 0, not ' || pellmor._text(v))::double precision END;
--
CREATE OR REPLACE FUNCTION pellmor.atn(v double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE RETURN atan(v);
--
CREATE OR REPLACE FUNCTION pellmor.sin(v double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE RETURN sin(v);
--
CREATE OR REPLACE FUNCTION pellmor.cos(v double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE RETURN cos(v);
--
CREATE OR REPLACE FUNCTION pellmor.tan(v double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE RETURN tan(v);
--
-- The range holding the number as "lower:upper", each side padded with
-- blanks to the width w of stop + 1: Partition(5, 0, 99, 5) is "  5:  9".
CREATE OR REPLACE FUNCTION pellmor._partition_range(n bigint, a bigint, b bigint, i bigint, w integer) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN CASE WHEN n < a THEN repeat(' ', w) || ':' || lpad((a - 1)::text, w)
  WHEN n > b THEN lpad((b + 1)::text, w) || ':' || repeat(' ', w)
  ELSE lpad((a + (n - a) / i * i)::text, w) || ':' || lpad(least(a + (n - a) / i * i + i - 1, b)::text, w) END;
--
-- The arguments are rounded half to even, and each must be a Long.
CREATE OR REPLACE FUNCTION pellmor.partition(number double precision, start double precision, stop double precision,
                                             step double precision) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE WHEN number IS NULL OR start IS NULL OR stop IS NULL OR step IS NULL THEN NULL
  WHEN NOT abs(round(number)) <= 2147483647 THEN pellmor._refuse('Partition', pellmor._text(number) || ' is no whole number of a Long')
  WHEN NOT abs(round(start)) <= 2147483647 THEN pellmor._refuse('Partition', pellmor._text(start) || ' is no whole number of a Long')
  WHEN NOT abs(round(stop)) <= 2147483647 THEN pellmor._refuse('Partition', pellmor._text(stop) || ' is no whole number of a Long')
  WHEN NOT abs(round(step)) <= 2147483647 THEN pellmor._refuse('Partition', pellmor._text(step) || ' is no whole number of a Long')
  WHEN round(start) < 0 OR round(stop) <= round(start) OR round(step) < 1
    THEN pellmor._refuse('Partition', 'start must be 0 or more, stop greater than start and interval at least 1 (start '
                                      || round(start)::bigint || ', stop ' || round(stop)::bigint || ', interval '
                                      || round(step)::bigint || ')')
  ELSE pellmor._partition_range(round(number)::bigint, round(start)::bigint, round(stop)::bigint, round(step)::bigint,
                                char_length((round(stop)::bigint + 1)::text)) END;
