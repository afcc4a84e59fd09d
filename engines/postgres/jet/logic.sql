-- IIf, Nz, IsNull, Switch (generated in PostgresJetFunctions.cpp) and Choose. Jet's True is -1.

CREATE OR REPLACE FUNCTION pellmor.iif(c boolean, a anycompatible, b anycompatible) RETURNS anycompatible
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN $1 THEN $2 ELSE $3 END $$;
--
CREATE OR REPLACE FUNCTION pellmor.iif(c double precision, a anycompatible, b anycompatible) RETURNS anycompatible
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN $1 <> 0 THEN $2 ELSE $3 END $$;
--
CREATE OR REPLACE FUNCTION pellmor.iif(c text, a anycompatible, b anycompatible) RETURNS anycompatible
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN $1 IS NULL THEN $3 WHEN pellmor._number($1) IS NULL THEN NULL
              WHEN pellmor._number($1) <> 0 THEN $2 ELSE $3 END $$;
--
CREATE OR REPLACE FUNCTION pellmor.nz(v text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN coalesce(v, '');
--
CREATE OR REPLACE FUNCTION pellmor.nz(v double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN coalesce(v, 0);
--
CREATE OR REPLACE FUNCTION pellmor.nz(v timestamp) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN coalesce(pellmor._iso(v), '');
--
CREATE OR REPLACE FUNCTION pellmor.nz(v anycompatible, otherwise anycompatible) RETURNS anycompatible
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT coalesce($1, $2) $$;
--
CREATE OR REPLACE FUNCTION pellmor.nz(v text, otherwise double precision) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN coalesce(v, pellmor._text(otherwise));
--
CREATE OR REPLACE FUNCTION pellmor.isnull(v anycompatible) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN $1 IS NULL THEN -1 ELSE 0 END $$;
--
CREATE OR REPLACE FUNCTION pellmor.choose(i double precision, VARIADIC v anycompatiblearray) RETURNS anycompatible
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN abs($1) < 2147483647 THEN $2[round($1)::integer] END $$;
